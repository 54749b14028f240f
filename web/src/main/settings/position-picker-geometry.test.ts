import { describe, expect, it } from "vitest";
import type { DisplayInfo } from "../native/records";
import { pickerScreen, spotBox } from "./position-picker-geometry";

const display = (width: number, height: number, scaleFactor = 1, isPrimary = true): DisplayInfo => ({
  id: 1,
  bounds: { x: 0, y: 0, width, height },
  scaleFactor,
  isPrimary,
});

describe("position picker", () => {
  it.each([
    ["4K at scale 2", [display(3840, 2160, 2)], 1920, 1.778, 26],
    ["no displays", [], 1920, 1.778, 26],
    ["a narrow 1280 screen", [display(1280, 1024)], 1280, 1.25, 31.25],
    ["an ultra-wide", [display(5120, 1440)], 5120, 2.4, 26],
    ["a bad scale counts as 1", [display(1600, 900, 0)], 1600, 1.778, 26],
    ["the primary display wins", [display(1280, 1024, 1, false), display(2560, 1440)], 2560, 1.778, 26],
  ] as const)("%s", (_name, displays, logicalWidth, ratio, spotWidth) => {
    const screen = pickerScreen(displays);
    expect(screen.logicalWidth).toBe(logicalWidth);
    expect(screen.ratio).toBeCloseTo(ratio, 3);
    expect(spotBox("center", screen).width).toBeCloseTo(spotWidth, 3);
  });

  it("keeps the bounds for the caption", () => {
    expect(pickerScreen([display(3840, 2160, 2)])).toMatchObject({ width: 3840, height: 2160 });
  });

  it.each([
    ["topLeft", 4, 7.111],
    ["topCenter", 37, 7.111],
    ["bottomRight", 70, 100 - 7.111 - 11.093],
    ["center", 37, (100 - 11.093) / 2],
  ] as const)("places %s", (position, left, top) => {
    const box = spotBox(position, pickerScreen([display(1920, 1080)]));
    expect(box.left).toBeCloseTo(left, 2);
    expect(box.top).toBeCloseTo(top, 2);
    expect(box.height).toBeCloseTo((26 * (16 / 9) * 96) / 400, 3);
  });
});
