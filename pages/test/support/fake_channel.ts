// Two connected ends of an in-memory data channel: what one end sends arrives at the other
// asynchronously, in order; closing either end closes both. `bufferedAmount` can be set by hand
// to make a sender wait.
import type { ChannelLike } from '../../src/common/workspace/data_channel';

export class FakeChannel implements ChannelLike {
  readyState: 'open' | 'closed' = 'open';
  bufferedAmount = 0;
  onmessage: ((text: string) => void) | null = null;
  onclose: (() => void) | null = null;
  readonly sent: string[] = [];
  peer: FakeChannel | null = null;

  send(text: string): void {
    if (this.readyState !== 'open') throw new Error('closed');
    this.sent.push(text);
    const to = this.peer;
    queueMicrotask(() => to?.readyState === 'open' && to.onmessage?.(text));
  }

  close(): void {
    if (this.readyState === 'closed') return;
    this.readyState = 'closed';
    queueMicrotask(() => this.onclose?.());
    this.peer?.close();
  }
}

export function channelPair(): [FakeChannel, FakeChannel] {
  const a = new FakeChannel();
  const b = new FakeChannel();
  a.peer = b;
  b.peer = a;
  return [a, b];
}
