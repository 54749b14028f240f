// The overlay's fixed sizes and what follows from them: the native window is as wide as the
// main card plus each open side panel, with the page's padding around the row.

export const CARD_WIDTH = 400;
export const SIDE_PANEL_WIDTH = 360;
export const PANEL_GAP = 10;
export const PAGE_PADDING = 8;
export const HEADER_HEIGHT = 44;
/** The window's height when the native side opens it, before the page has reported a size. */
export const NOMINAL_WINDOW_HEIGHT = 112;
/** The body of the waiting stages: under the header and inside the padding, it fills the nominal window. */
export const WAITING_BODY_HEIGHT = NOMINAL_WINDOW_HEIGHT - 2 * PAGE_PADDING - HEADER_HEIGHT;
export const LOGS_LIST_MAX_HEIGHT = 380;

/** The window width for the row of cards: 416, plus 370 for every open panel. */
export function overlayWindowWidth(left: boolean, right: boolean): number {
  const panels = Number(left) + Number(right);
  return CARD_WIDTH + 2 * PAGE_PADDING + panels * (SIDE_PANEL_WIDTH + PANEL_GAP);
}

export function resizeKey(height: number, left: boolean, right: boolean): string {
  return `${height}:${left}:${right}`;
}

/**
 * Sends the row's size to the native side only when the rounded height or the panel flags
 * changed since the last report; a height of 0 (not laid out yet) is never sent.
 */
export class ResizeReporter {
  private lastKey: string | null = null;

  constructor(private readonly send: (height: number, left: boolean, right: boolean) => void) {}

  report(measuredHeight: number, left: boolean, right: boolean): boolean {
    const height = Math.ceil(measuredHeight);
    if (!Number.isFinite(height) || height <= 0) return false;
    const key = resizeKey(height, left, right);
    if (key === this.lastKey) return false;
    this.lastKey = key;
    this.send(height, left, right);
    return true;
  }
}
