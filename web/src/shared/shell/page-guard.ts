// Makes a page behave like an application window: no browser context menu, selection or
// dragging outside text fields, and none of the developer or view-source shortcuts.

function insideEditable(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  return element?.closest('input, textarea, [contenteditable="true"]') != null;
}

/** Whether a key press is one of the swallowed browser shortcuts. */
export function isGuardedKey(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">): boolean {
  if (event.key === "F12") return true;
  const command = event.ctrlKey || event.metaKey;
  if (!command) return false;
  const key = event.key.toLowerCase();
  if (event.shiftKey || event.altKey) return key === "i" || key === "j" || key === "c";
  return key === "u";
}

export function installPageGuard(): () => void {
  const cancelOutsideEditable = (event: Event) => {
    if (!insideEditable(event.target)) event.preventDefault();
  };
  const cancel = (event: Event) => event.preventDefault();
  const guardKeys = (event: KeyboardEvent) => {
    if (!isGuardedKey(event)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  document.addEventListener("contextmenu", cancelOutsideEditable);
  document.addEventListener("selectstart", cancelOutsideEditable);
  document.addEventListener("dragstart", cancel);
  window.addEventListener("keydown", guardKeys, true);
  return () => {
    document.removeEventListener("contextmenu", cancelOutsideEditable);
    document.removeEventListener("selectstart", cancelOutsideEditable);
    document.removeEventListener("dragstart", cancel);
    window.removeEventListener("keydown", guardKeys, true);
  };
}
