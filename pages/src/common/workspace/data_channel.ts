// Session messages over a direct data channel: JSON texts, a message longer than 30,000
// characters sent as pieces, sends serialised, and the sender pausing for the channel's buffer
// after every 10 pieces (from 2,000,000 buffered bytes until it falls to 500,000). No DOM: the
// channel is anything with the shape below (a WebRTC data channel, or a fake in tests).

import type { JsonObject } from './frames';
import { PieceJoiner, splitMessage } from './message_pieces';

export const BUFFER_HIGH = 2_000_000;
export const BUFFER_LOW = 500_000;
const PIECES_BETWEEN_WAITS = 10;

export interface ChannelLike {
  readonly readyState: 'connecting' | 'open' | 'closing' | 'closed' | string;
  readonly bufferedAmount: number;
  send(text: string): void;
  close(): void;
  onmessage: ((text: string) => void) | null;
  onclose: (() => void) | null;
}

export class DirectChannel {
  onMessage: ((m: JsonObject) => void) | null = null;
  onClose: (() => void) | null = null;
  private joiner = new PieceJoiner();
  private queue: Promise<void> = Promise.resolve();
  private closed = false;

  constructor(
    private readonly raw: ChannelLike,
    private readonly wait: (ms: number) => Promise<void>,
    private readonly pieceId: () => string,
  ) {
    raw.onmessage = (text) => {
      const m = this.joiner.receive(text);
      if (m && typeof m === 'object' && !Array.isArray(m)) this.onMessage?.(m as JsonObject);
    };
    raw.onclose = () => this.ended();
  }

  get open(): boolean {
    return !this.closed && this.raw.readyState === 'open';
  }

  get bufferedAmount(): number {
    return this.raw.bufferedAmount;
  }

  /** Queues one message; resolves when it went out (or was dropped on a closed channel). */
  send(m: JsonObject): Promise<void> {
    const texts = splitMessage(m, this.pieceId);
    this.queue = this.queue.then(() => this.write(texts));
    return this.queue;
  }

  private async write(texts: string[]): Promise<void> {
    for (let i = 0; i < texts.length; i++) {
      if (!this.open) return;
      try {
        this.raw.send(texts[i]);
      } catch {
        return; // a send on a closing channel is dropped
      }
      if ((i + 1) % PIECES_BETWEEN_WAITS === 0) await this.drain();
    }
  }

  /** Waits while 2,000,000 bytes or more are buffered, until they fall to 500,000. */
  async drain(): Promise<void> {
    if (this.raw.bufferedAmount < BUFFER_HIGH) return;
    while (this.open && this.raw.bufferedAmount > BUFFER_LOW) await this.wait(25);
  }

  close(): void {
    if (this.closed) return;
    try {
      this.raw.close();
    } catch {
      // already closed
    }
    this.ended();
  }

  private ended(): void {
    if (this.closed) return;
    this.closed = true;
    this.onClose?.();
  }
}
