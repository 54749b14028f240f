// The sign-in return link "jix://auth?ticket=..." or "jix://auth?error=...".

export type AuthLink = { ticket: string } | { error: string };

function hostAndQuery(text: string): { protocol: string; host: string; params: URLSearchParams } | null {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.host) return { protocol: url.protocol, host: url.host.toLowerCase(), params: url.searchParams };
  // Engines that do not split hosts of unknown schemes leave "//host" in the path.
  const match = /^\/\/([^/?#]*)/.exec(url.pathname);
  return match ? { protocol: url.protocol, host: (match[1] ?? "").toLowerCase(), params: url.searchParams } : null;
}

export function parseAuthLink(text: string): AuthLink | null {
  const parts = hostAndQuery(text);
  if (!parts || parts.protocol !== "jix:" || parts.host !== "auth") return null;
  const ticket = parts.params.get("ticket");
  if (ticket) return { ticket };
  const error = parts.params.get("error");
  if (error) return { error };
  return null;
}
