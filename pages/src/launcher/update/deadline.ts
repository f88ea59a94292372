// Time limits for requests to the update server. A server that accepts the connection and then
// stalls must not hold a sweep (and with it every later sweep, which waits for the one running)
// or an install's Update Screen forever: every step of a request is raced against a watchdog.

// The whole latest.json request, from sending it to its last byte.
export const LATEST_TIMEOUT_MS = 15_000;
// A package download may take long, but not stand still: this much time without a byte ends it.
export const STALL_TIMEOUT_MS = 30_000;

export interface RequestTimeouts {
  latestMs: number;
  stallMs: number;
}

export const DEFAULT_TIMEOUTS: RequestTimeouts = { latestMs: LATEST_TIMEOUT_MS, stallMs: STALL_TIMEOUT_MS };

export class RequestTimeout extends Error {
  override name = 'RequestTimeout';
}

// Runs out after `ms` unless restarted; then it aborts its signal (so the browser drops the
// connection) and rejects every step raced against it, even a fetch that ignores the signal.
export class Watchdog {
  private readonly controller = new AbortController();
  private timer: ReturnType<typeof setTimeout> | undefined;
  private fire: (err: RequestTimeout) => void = () => {};
  private readonly expired: Promise<never>;

  constructor(
    private readonly ms: number,
    private readonly message: string,
  ) {
    this.expired = new Promise<never>((_, reject) => {
      this.fire = reject;
    });
    this.expired.catch(() => {});
    this.restart();
  }

  get signal(): AbortSignal {
    return this.controller.signal;
  }

  restart(): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      const err = new RequestTimeout(this.message);
      this.controller.abort(err);
      this.fire(err);
    }, this.ms);
  }

  stop(): void {
    clearTimeout(this.timer);
  }

  race<T>(step: Promise<T>): Promise<T> {
    return Promise.race([step, this.expired]);
  }
}
