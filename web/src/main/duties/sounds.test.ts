import { describe, expect, it } from "vitest";
import { scheduleTones, soundTones, type ToneContext } from "./sounds";

function recorder() {
  const calls: string[] = [];
  const context: ToneContext = {
    currentTime: 10,
    state: "running",
    destination: "out",
    resume: async () => undefined,
    createOscillator: () => {
      const node = {
        type: "sine",
        frequency: { value: 0 },
        connect: () => undefined,
        start: (at: number) => calls.push(`start ${node.type} ${node.frequency.value} @${at.toFixed(3)}`),
        stop: (at: number) => calls.push(`stop @${at.toFixed(3)}`),
      };
      return node;
    },
    createGain: () => ({
      gain: {
        setValueAtTime: (value: number, at: number) => calls.push(`set ${value} @${at.toFixed(3)}`),
        linearRampToValueAtTime: (value: number, at: number) => calls.push(`linear ${value} @${at.toFixed(3)}`),
        exponentialRampToValueAtTime: (value: number, at: number) => calls.push(`exp ${value} @${at.toFixed(3)}`),
      },
      connect: () => undefined,
    }),
  };
  return { context, calls };
}

describe("sounds", () => {
  it.each([
    [
      "ding",
      100,
      [
        [1318.5, 0, 0.9, 0.25],
        [2637, 0, 0.45, 0.0625],
      ],
    ],
    [
      "ding",
      35,
      [
        [1318.5, 0, 0.9, 0.0875],
        [2637, 0, 0.45, 0.021875],
      ],
    ],
    [
      "ding",
      250,
      [
        [1318.5, 0, 0.9, 0.25],
        [2637, 0, 0.45, 0.0625],
      ],
    ],
    ["ding", 0, []],
    [
      "chime",
      100,
      [
        [660, 0, 0.12, 0.16],
        [880, 0.12, 0.22, 0.16],
      ],
    ],
    ["chime", -5, []],
  ] as const)("%s at %d", (sound, volume, expected) => {
    const tones = soundTones(sound, volume).map((tone) => [tone.frequency, tone.offset, tone.length, tone.gain]);
    expect(tones.length).toBe(expected.length);
    tones.forEach((tone, index) =>
      tone.forEach((value, field) => expect(value).toBeCloseTo(expected[index]![field]!, 6)),
    );
  });

  it("schedules the triangle envelope 0.02 s after the context's time", () => {
    const { context, calls } = recorder();
    scheduleTones(context, soundTones("chime", 100));
    expect(calls).toEqual([
      "set 0 @10.020",
      "linear 0.16 @10.035",
      "exp 0.0001 @10.140",
      "start triangle 660 @10.020",
      "stop @10.160",
      "set 0 @10.140",
      "linear 0.16 @10.155",
      "exp 0.0001 @10.360",
      "start triangle 880 @10.140",
      "stop @10.380",
    ]);
  });
});
