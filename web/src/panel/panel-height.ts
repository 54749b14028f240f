// The tray panel's height rules: the measured menu is clamped before use, and every new
// whole-pixel height is reported once, with the 10 px padding above and below.

export const MIN_MENU_HEIGHT = 40;
export const MAX_MENU_HEIGHT = 560;
export const PANEL_PADDING = 10;

export function menuTarget(measured: number): number {
  const height = Math.ceil(Number.isFinite(measured) ? measured : 0);
  return Math.min(MAX_MENU_HEIGHT, Math.max(MIN_MENU_HEIGHT, height));
}

/** Passes on each rounded height that differs from the last one passed on, padded. */
export class PanelHeightReporter {
  private last: number | null = null;

  constructor(private readonly send: (windowHeight: number) => void) {}

  offer(shownHeight: number): boolean {
    const rounded = Math.round(shownHeight);
    if (rounded === this.last) return false;
    this.last = rounded;
    this.send(rounded + 2 * PANEL_PADDING);
    return true;
  }
}
