// The one error record of the web-service client, whether the service or the client made it.

export interface ApiErrorBody {
  error: string;
  detail: string;
  code: string;
  issues: unknown;
  requestId: string | null;
  timestamp: string;
}

export class ApiError extends Error {
  readonly status: number;
  readonly body: ApiErrorBody;
  readonly code: string;

  constructor(status: number, body: ApiErrorBody) {
    super(body.detail);
    this.name = "ApiError";
    this.status = status;
    this.body = body;
    this.code = body.code;
  }
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError;
}

function clientBody(code: string, error: string, detail: string): ApiErrorBody {
  return { error, detail, code, issues: null, requestId: null, timestamp: new Date().toISOString() };
}

export function networkError(): ApiError {
  return new ApiError(0, clientBody("NETWORK_ERROR", "Network Error", "Jix could not be reached"));
}

export function unexpectedResponse(status: number, statusText: string): ApiError {
  return new ApiError(status, clientBody("UNEXPECTED_RESPONSE", statusText, "Unexpected response from Jix"));
}

export function streamClosed(): ApiError {
  return new ApiError(0, clientBody("STREAM_CLOSED", "Stream Closed", "The live feed closed"));
}

/** A failed reply's body as the service sends it, or null when it is not one. */
export function asServiceErrorBody(value: unknown): ApiErrorBody | null {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return null;
  const body = value as Record<string, unknown>;
  if (!("code" in body) || !("detail" in body)) return null;
  return value as ApiErrorBody;
}

/** The service could not be reached, or answered with a failure of its own (5xx). */
export function isUnreachable(error: unknown): boolean {
  return isApiError(error) && (error.status === 0 || error.status >= 500);
}

export const FAILURE_TEXT = "Jix could not be reached. Check your connection.";

/** The text shown to users for a failed call. */
export function failureText(error: unknown): string {
  if (isApiError(error) && typeof error.body.detail === "string" && error.body.detail) return error.body.detail;
  return FAILURE_TEXT;
}
