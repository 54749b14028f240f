// The two alert sounds, synthesised: a bright ding and a two-note chime.

export interface Tone {
  frequency: number;
  /** Seconds after the sound's start. */
  offset: number;
  /** Seconds from the tone's start to the end of its decay. */
  length: number;
  gain: number;
}

export type SoundName = "ding" | "chime";

const MAXIMUM: Record<SoundName, number> = { ding: 0.25, chime: 0.16 };

export const ATTACK_S = 0.015;
export const FLOOR_GAIN = 0.0001;
export const START_DELAY_S = 0.02;
export const STOP_AFTER_S = 0.02;

/** The tones of a sound at a volume from 0 to 100; empty when nothing should play. */
export function soundTones(sound: SoundName, volume: number): Tone[] {
  const clamped = Math.min(100, Math.max(0, Number.isFinite(volume) ? volume : 0));
  const peak = (clamped / 100) * MAXIMUM[sound];
  if (peak <= 0) return [];
  if (sound === "ding") {
    return [
      { frequency: 1318.5, offset: 0, length: 0.9, gain: peak },
      { frequency: 2637, offset: 0, length: 0.45, gain: peak / 4 },
    ];
  }
  return [
    { frequency: 660, offset: 0, length: 0.12, gain: peak },
    { frequency: 880, offset: 0.12, length: 0.22, gain: peak },
  ];
}

/** The part of the audio graph the sounds use, so tests can hand in a recorder. */
export interface ToneContext {
  readonly currentTime: number;
  readonly state: string;
  readonly destination: unknown;
  resume(): Promise<void>;
  createOscillator(): {
    type: string;
    frequency: { value: number };
    connect(node: unknown): unknown;
    start(at: number): void;
    stop(at: number): void;
  };
  createGain(): {
    gain: {
      setValueAtTime(value: number, at: number): unknown;
      linearRampToValueAtTime(value: number, at: number): unknown;
      exponentialRampToValueAtTime(value: number, at: number): unknown;
    };
    connect(node: unknown): unknown;
  };
}

export function scheduleTones(context: ToneContext, tones: readonly Tone[]): void {
  const start = context.currentTime + START_DELAY_S;
  for (const tone of tones) {
    const at = start + tone.offset;
    const oscillator = context.createOscillator();
    const envelope = context.createGain();
    oscillator.type = "triangle";
    oscillator.frequency.value = tone.frequency;
    envelope.gain.setValueAtTime(0, at);
    envelope.gain.linearRampToValueAtTime(tone.gain, at + ATTACK_S);
    envelope.gain.exponentialRampToValueAtTime(FLOOR_GAIN, at + tone.length);
    oscillator.connect(envelope);
    envelope.connect(context.destination);
    oscillator.start(at);
    oscillator.stop(at + tone.length + STOP_AFTER_S);
  }
}

let shared: ToneContext | null | undefined;

function audio(): ToneContext | null {
  if (shared !== undefined) return shared;
  try {
    const Maker =
      window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
    shared = Maker ? (new Maker() as unknown as ToneContext) : null;
  } catch {
    shared = null;
  }
  return shared;
}

function play(sound: SoundName, volume: number): void {
  const tones = soundTones(sound, volume);
  if (tones.length === 0) return;
  const context = audio();
  if (!context) return;
  try {
    if (context.state === "suspended") void context.resume().catch(() => undefined);
    scheduleTones(context, tones);
  } catch {
    // No output device: alerts stay silent.
  }
}

export const playDing = (volume: number) => play("ding", volume);
export const playChime = (volume: number) => play("chime", volume);
