import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

// Every text colour must read on every surface text sits on: at least 4.5:1, the contrast
// body text needs, for the faintest labels and timestamps (11.5 px) too.

const tokens = new Map(
  [...readFileSync(join(import.meta.dirname, "tokens.css"), "utf8").matchAll(/(--jx-[\w-]+):\s*([^;]+);/g)].map(
    (match) => [match[1]!, match[2]!.trim()],
  ),
);

function resolve(name: string): string {
  const value = tokens.get(name);
  if (value === undefined) throw new Error(`no token ${name}`);
  const reference = /^var\((--jx-[\w-]+)\)$/.exec(value);
  return reference ? resolve(reference[1]!) : value;
}

/** [r, g, b, alpha] of a #rgb, #rrggbb or #rrggbbaa colour. */
function rgba(hex: string): [number, number, number, number] {
  const digits = hex.replace("#", "");
  const full = digits.length === 3 ? [...digits].map((digit) => digit + digit).join("") : digits;
  const part = (index: number) => parseInt(full.slice(index, index + 2), 16);
  return [part(0), part(2), part(4), full.length === 8 ? part(6) / 255 : 1];
}

const channel = (value: number) => {
  const c = value / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};
const luminance = ([r, g, b]: number[]) => 0.2126 * channel(r!) + 0.7152 * channel(g!) + 0.0722 * channel(b!);

/** The contrast of a (possibly translucent) text colour drawn over an opaque surface. */
function contrast(text: string, surface: string): number {
  const [r, g, b, alpha] = rgba(text);
  const under = rgba(surface);
  const seen = [r, g, b].map((value, index) => value * alpha + under[index]! * (1 - alpha));
  const [light, dark] = [luminance(seen), luminance(under)].sort((x, y) => y - x);
  return (light! + 0.05) / (dark! + 0.05);
}

const TEXT = ["--jx-ink", "--jx-ink-2", "--jx-ink-3", "--jx-ink-4"];
const SURFACES = ["--jx-bg", "--jx-surface", "--jx-surface-raised", "--jx-surface-sunken", "--jx-popover"];

describe("text colours", () => {
  it.each(TEXT.flatMap((text) => SURFACES.map((surface) => ({ text, surface }))))(
    "$text on $surface reads at 4.5:1 or more",
    ({ text, surface }) => {
      expect(contrast(resolve(text), resolve(surface))).toBeGreaterThanOrEqual(4.5);
    },
  );

  it("measures contrast as the usual formula does", () => {
    expect(contrast("#ffffff", "#000000")).toBeCloseTo(21, 5);
    expect(contrast("#777777", "#ffffff")).toBeCloseTo(4.48, 2);
    expect(contrast("#ffffff80", "#000000")).toBeCloseTo(contrast("#808080", "#000000"), 1);
  });
});
