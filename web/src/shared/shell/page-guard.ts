// Makes a page behave like an application window: no browser context menu outside text
// fields, no selection except of the text the pages mark selectable, no dragging, and none
// of the developer or view-source shortcuts.

function elementOf(target: EventTarget | null): Element | null {
  return target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
}

function insideEditable(element: Element | null): boolean {
  return element?.closest('input, textarea, [contenteditable="true"]') != null;
}

/**
 * The style sheet decides what can be selected (nothing by default, then fields and the
 * texts marked selectable), so a selection may start where the element's own style lets it.
 */
function selectableByStyle(element: Element | null): boolean {
  if (!element) return false;
  const style = getComputedStyle(element);
  const value = style.getPropertyValue("user-select") || style.getPropertyValue("-webkit-user-select");
  return value !== "" && value !== "none";
}

/** Whether a key press is one of the swallowed browser shortcuts. */
export function isGuardedKey(
  event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">,
): boolean {
  if (event.key === "F12") return true;
  const command = event.ctrlKey || event.metaKey;
  if (!command) return false;
  const key = event.key.toLowerCase();
  if (event.shiftKey || event.altKey) return key === "i" || key === "j" || key === "c";
  return key === "u";
}

export function installPageGuard(): () => void {
  const guardContextMenu = (event: Event) => {
    if (!insideEditable(elementOf(event.target))) event.preventDefault();
  };
  const guardSelection = (event: Event) => {
    const element = elementOf(event.target);
    if (!insideEditable(element) && !selectableByStyle(element)) event.preventDefault();
  };
  const cancel = (event: Event) => event.preventDefault();
  const guardKeys = (event: KeyboardEvent) => {
    if (!isGuardedKey(event)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  document.addEventListener("contextmenu", guardContextMenu);
  document.addEventListener("selectstart", guardSelection);
  document.addEventListener("dragstart", cancel);
  window.addEventListener("keydown", guardKeys, true);
  return () => {
    document.removeEventListener("contextmenu", guardContextMenu);
    document.removeEventListener("selectstart", guardSelection);
    document.removeEventListener("dragstart", cancel);
    window.removeEventListener("keydown", guardKeys, true);
  };
}
