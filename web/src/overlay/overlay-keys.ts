// What a key press means on the overlay. Escape always works, even in a field; the letter
// keys only on a result with a chosen server and never while typing or with a modifier.

export interface KeyContext {
  key: string;
  inField: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  done: boolean;
  hasServer: boolean;
  panelOpen: boolean;
}

export type KeyAction = "close-panels" | "dismiss" | "toggle-create" | "toggle-logs" | null;

export function overlayKeyAction(context: KeyContext): KeyAction {
  if (context.key === "Escape") return context.panelOpen ? "close-panels" : "dismiss";
  if (context.inField || context.ctrlKey || context.metaKey || context.altKey) return null;
  if (!context.done || !context.hasServer) return null;
  if (context.key === "p" || context.key === "P") return "toggle-create";
  if (context.key === "l" || context.key === "L") return "toggle-logs";
  return null;
}

/** The index of the punishment type a digit key picks, or null. */
export function digitChoice(
  context: Pick<KeyContext, "key" | "inField" | "ctrlKey" | "metaKey" | "altKey">,
  offered: number,
): number | null {
  if (context.inField || context.ctrlKey || context.metaKey || context.altKey) return null;
  if (!/^[1-9]$/.test(context.key)) return null;
  const index = Number(context.key) - 1;
  return index < offered ? index : null;
}

export function isField(target: EventTarget | null): boolean {
  if (typeof Element === "undefined" || !(target instanceof Element)) return false;
  const tag = target.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT";
}

/** Where a press never starts a window drag. */
export const NO_DRAG_SELECTOR = "button, a, input, textarea, select, [role='menuitem'], [data-no-drag]";
