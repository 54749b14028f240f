// Handles for the browser tests, present only in the test build of the pages.

declare global {
  interface Window {
    __tavrinTest?: Record<string, unknown>;
  }
}

export function exposeTestHooks(hooks: Record<string, unknown>): void {
  if (!__TAVRIN_PAGETEST__) return;
  window.__tavrinTest = { ...(window.__tavrinTest ?? {}), ...hooks };
}
