// Where each toast of the stack sits, collapsed and expanded.

export const STACK_PEEK_PX = 5;
export const STACK_GAP_PX = 8;
export const EXPANDED_HEADER_PX = 44;
export const UNMEASURED_HEIGHT_PX = 56;

export interface ToastPlacement {
  /** Distance of the toast's bottom edge above the stack's bottom edge. */
  bottom: number;
  scale: number;
  visible: boolean;
  /** Height the toast is clipped to, or null for its own height. */
  clipHeight: number | null;
  contentHidden: boolean;
}

export interface StackLayout {
  placements: ToastPlacement[];
  height: number;
}

export function layoutStack(
  heights: (number | undefined)[],
  expanded: boolean,
  visibleCollapsed: number,
  visibleExpanded: number,
): StackLayout {
  const measured = heights.map((height) => height ?? UNMEASURED_HEIGHT_PX);
  if (expanded) {
    let bottom = 0;
    const shown = Math.min(measured.length, visibleExpanded);
    const placements = measured.map((height, index) => {
      const visible = index < shown;
      const placement: ToastPlacement = { bottom, scale: 1, visible, clipHeight: null, contentHidden: false };
      if (visible) bottom += height + STACK_GAP_PX;
      return placement;
    });
    const column = shown === 0 ? 0 : bottom - STACK_GAP_PX;
    return { placements, height: column + (measured.length > 1 ? EXPANDED_HEADER_PX : 0) };
  }
  const front = measured[0] ?? 0;
  const shown = Math.min(measured.length, visibleCollapsed);
  const placements = measured.map((_, depth) => ({
    bottom: depth < shown ? STACK_PEEK_PX * depth : 0,
    scale: Math.round((1 - 0.06 * Math.min(depth, visibleCollapsed)) * 1000) / 1000,
    visible: depth < shown,
    clipHeight: depth === 0 ? null : front,
    contentHidden: depth > 0,
  }));
  return { placements, height: measured.length === 0 ? 0 : front + STACK_PEEK_PX * (shown - 1) };
}
