import { describe, expect, it } from "vitest";
import { ENTRANCE_MS, FRAME_MS, entranceFrames, smoothEntranceAt } from "./entrance-steps";
import { CARD_WIDTH } from "./overlay-layout";

describe("stepped entrance", () => {
  const frames = entranceFrames();

  it("starts where the card enters from and shows the curve's own values at the display's frames", () => {
    expect(frames[0]).toEqual({ atMs: 0, opacity: 0, y: -6, scale: 0.985 });
    frames.slice(0, -1).forEach((frame, k) => {
      expect(frame.atMs).toBeCloseTo(k * FRAME_MS);
      expect(frame).toEqual(smoothEntranceAt(frame.atMs));
    });
  });

  it("ends at rest, on time, and leaves out only frames no one can see", () => {
    const last = frames.at(-1)!;
    expect(last).toMatchObject({ opacity: 1, y: 0, scale: 1 });
    expect(last.atMs).toBeLessThanOrEqual(ENTRANCE_MS);
    for (let t = last.atMs; t <= ENTRANCE_MS; t += 1) {
      const smooth = smoothEntranceAt(t);
      expect(1 - smooth.opacity).toBeLessThan(2 / 255);
      expect(Math.abs(smooth.y)).toBeLessThan(0.25);
      expect((1 - smooth.scale) * CARD_WIDTH).toBeLessThan(0.25);
    }
    expect(frames.length).toBeGreaterThan(3);
  });

  it("only fades when the user asks for reduced motion", () => {
    const still = entranceFrames(false);
    expect(still[0]?.opacity).toBe(0);
    expect(still.every((frame) => frame.y === 0 && frame.scale === 1)).toBe(true);
    expect(still.at(-1)?.opacity).toBe(1);
  });
});
