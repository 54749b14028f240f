// Framework commands the pages use: clipboard, the user's browser, the current window and
// the deep links the program was opened with. Each window may call only what its
// permissions grant; a refused call rejects like any other command.

import { invoke, listen, nativeBridge, type Unlisten } from "./native-bridge";

export async function copyText(text: string): Promise<void> {
  if (!nativeBridge() && __TAVRIN_BROWSER_DEV__) return navigator.clipboard.writeText(text);
  await invoke("plugin:clipboard-manager|write_text", { text });
}

export async function openUrl(url: string): Promise<void> {
  if (!nativeBridge() && __TAVRIN_BROWSER_DEV__) {
    window.open(url, "_blank", "noopener");
    return;
  }
  await invoke("plugin:opener|open_url", { url });
}

/** The deep links the program was started with, or an empty list. */
export async function currentDeepLinks(): Promise<string[]> {
  const urls = await invoke<unknown>("plugin:deep-link|get_current");
  return Array.isArray(urls) ? urls.filter((url): url is string => typeof url === "string") : [];
}

/** Deep links handed over later (a second launch, the browser coming back). */
export function onDeepLinks(handler: (urls: string[]) => void): Promise<Unlisten> {
  return listen<unknown>("deep-link://new-url", (event) => {
    const urls = Array.isArray(event.payload) ? event.payload : [event.payload];
    handler(urls.filter((url): url is string => typeof url === "string"));
  });
}

export const currentWindow = {
  minimize: () => invoke<null>("plugin:window|minimize"),
  toggleMaximize: () => invoke<null>("plugin:window|toggle_maximize"),
  close: () => invoke<null>("plugin:window|close"),
  startDragging: () => invoke<null>("plugin:window|start_dragging"),
  isMaximized: async () => (await invoke<unknown>("plugin:window|is_maximized")) === true,
  setFocus: () => invoke<null>("plugin:window|set_focus"),
  onResized: (handler: (size: { width: number; height: number }) => void) =>
    listen<{ width: number; height: number }>("window://resized", (event) => handler(event.payload)),
  onFocusChanged: (handler: (focused: boolean) => void) =>
    listen<unknown>("window://focus-changed", (event) => handler(event.payload === true)),
};
