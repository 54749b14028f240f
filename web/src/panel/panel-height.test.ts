import { describe, expect, it } from "vitest";
import { menuTarget, PanelHeightReporter } from "./panel-height";

describe("panel height", () => {
  it.each([
    [68, 68],
    [67.2, 68],
    [12, 40],
    [0, 40],
    [900, 560],
    [Number.NaN, 40],
  ])("a menu measured at %d is shown %d high", (measured, shown) => {
    expect(menuTarget(measured)).toBe(shown);
  });

  it("reports each new whole height once, with the padding", () => {
    const sent: number[] = [];
    const reporter = new PanelHeightReporter((height) => sent.push(height));
    for (const value of [68, 68.2, 70.6, 71.4, 560]) reporter.offer(value);
    expect(sent).toEqual([88, 91, 580]);
  });
});
