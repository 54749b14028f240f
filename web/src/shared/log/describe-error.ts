// Turning any thrown value into the text of a log line or of a user-facing warning.

interface ServiceErrorBody {
  code?: unknown;
  detail?: unknown;
}

/** The web-service error body an error carries, when it carries one. */
function serviceBody(value: unknown): ServiceErrorBody | null {
  if (!(value instanceof Error) || value.name !== "ApiError") return null;
  const body = (value as Error & { body?: unknown }).body;
  return body !== null && typeof body === "object" ? (body as ServiceErrorBody) : null;
}

function plainString(value: unknown): string {
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

export function describeError(value: unknown): string {
  const body = serviceBody(value);
  if (body) {
    const code = typeof body.code === "string" && body.code ? body.code : "ERROR";
    const detail = typeof body.detail === "string" ? body.detail : "";
    return `${code}: ${detail}`;
  }
  if (value instanceof Error) return value.message ? `${value.name}: ${value.message}` : value.name;
  if (typeof value === "string") return value;
  try {
    const json = JSON.stringify(value);
    return json === undefined ? plainString(value) : json;
  } catch {
    return plainString(value);
  }
}

export const UNREACHABLE_TEXT = "Jix could not be reached.";

export function noticeText(value: unknown): string {
  const body = serviceBody(value);
  if (body && typeof body.detail === "string" && body.detail) return body.detail;
  if (value instanceof Error && value.message) return value.message;
  if (typeof value === "string" && value) return value;
  return UNREACHABLE_TEXT;
}
