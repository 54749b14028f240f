// An interval that runs only while the main window has the focus: once when it starts,
// then on its period; losing the focus stops it, regaining it runs it at once and resumes.

export interface IntervalTimers {
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(timer: unknown): void;
}

export class FocusInterval {
  private timer: unknown = null;
  private running = false;

  constructor(
    private readonly run: () => void,
    private readonly periodMs: number,
    private readonly timers: IntervalTimers,
  ) {}

  start(focused: boolean): void {
    if (this.running) return;
    this.running = true;
    this.run();
    if (focused) this.arm();
  }

  focusChanged(focused: boolean): void {
    if (!this.running) return;
    if (!focused) {
      this.disarm();
      return;
    }
    if (this.timer !== null) return;
    this.run();
    this.arm();
  }

  stop(): void {
    this.running = false;
    this.disarm();
  }

  private arm(): void {
    this.timer = this.timers.setInterval(() => this.run(), this.periodMs);
  }

  private disarm(): void {
    if (this.timer !== null) this.timers.clearInterval(this.timer);
    this.timer = null;
  }
}
