// The picture of the screen on the Overlay page: its shape and where each spot sits.

import type { DisplayInfo, OverlayPosition } from "../native/records";

export const POSITION_LABELS: Record<OverlayPosition, string> = {
  topCenter: "Top Centre",
  center: "Centre",
  bottomCenter: "Bottom Centre",
  topLeft: "Top Left",
  topRight: "Top Right",
  bottomLeft: "Bottom Left",
  bottomRight: "Bottom Right",
};

/** The order in which the spots are laid out (and reached with the keyboard). */
export const POSITION_ORDER: OverlayPosition[] = [
  "topLeft",
  "topCenter",
  "topRight",
  "center",
  "bottomLeft",
  "bottomCenter",
  "bottomRight",
];

const CARD_WIDTH = 400;
const CARD_HEIGHT = 96;
const MIN_SPOT_WIDTH_PERCENT = 26;
const MARGIN_PERCENT = 4;

export interface PickerScreen {
  /** The display's bounds, as the caption names them. */
  width: number;
  height: number;
  logicalWidth: number;
  logicalHeight: number;
  /** The picture's width / height. */
  ratio: number;
}

export function pickerScreen(displays: readonly DisplayInfo[]): PickerScreen {
  const display = displays.find((candidate) => candidate.isPrimary) ?? displays[0];
  const width = display?.bounds.width ?? 1920;
  const height = display?.bounds.height ?? 1080;
  const scale = display && display.scaleFactor > 0 ? display.scaleFactor : 1;
  const logicalWidth = width / scale;
  const logicalHeight = height / scale;
  const ratio = Math.min(2.4, Math.max(1.25, logicalHeight > 0 ? logicalWidth / logicalHeight : 16 / 9));
  return { width, height, logicalWidth, logicalHeight, ratio };
}

/** A spot in percent of the picture's width (left, width) and height (top, height). */
export interface SpotBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function spotBox(position: OverlayPosition, screen: PickerScreen): SpotBox {
  const width = Math.max((CARD_WIDTH / screen.logicalWidth) * 100, MIN_SPOT_WIDTH_PERCENT);
  const height = (width * screen.ratio * CARD_HEIGHT) / CARD_WIDTH;
  const marginX = MARGIN_PERCENT;
  const marginY = MARGIN_PERCENT * screen.ratio;
  const lower = position.toLowerCase();
  const left = lower.endsWith("left") ? marginX : lower.endsWith("right") ? 100 - marginX - width : (100 - width) / 2;
  const top = lower.startsWith("top")
    ? marginY
    : lower.startsWith("bottom")
      ? 100 - marginY - height
      : (100 - height) / 2;
  return { left, top, width, height };
}
