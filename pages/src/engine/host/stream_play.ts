// Stream Play on the host: the running game's picture and sound offered to guests as a media
// stream. Guests are invited with "stm" `inv`; a guest that joins gets its own peer connection
// and an `offer`, answers with `answer`, and leaves with `leave`; the viewer count goes to the
// viewers as `lv`, and `end` tells everybody it stopped. No DOM: the media side is a factory of
// viewer peers made by the page around the captured stream.

import type { JsonObject } from '../../common/workspace/frames';

/** One viewer's peer connection carrying the stream. */
export interface ViewerPeer {
  /** The offer description, candidates included. */
  offer(): Promise<string>;
  accept(answerSdp: string): Promise<void>;
  close(): void;
}

export type ViewerPeerFactory = () => ViewerPeer;

export interface StreamPort {
  send(id: string, m: JsonObject): void;
  /** The validated guests. */
  audience(): string[];
  hostName(): string;
  update(): void;
}

export class StreamPlayHost {
  running = false;
  readonly viewers = new Map<string, ViewerPeer>();
  private factory: ViewerPeerFactory | null = null;

  constructor(private readonly port: StreamPort) {}

  /** Starts offering the stream and invites every validated guest. */
  start(factory: ViewerPeerFactory): void {
    if (this.running) this.stop();
    this.running = true;
    this.factory = factory;
    for (const id of this.port.audience()) this.invite(id);
    this.port.update();
  }

  invite(id: string): void {
    if (this.running) this.port.send(id, { t: 'stm', k: 'inv', host: this.port.hostName() });
  }

  /** A "stm" message from a validated guest. */
  async receive(id: string, m: JsonObject): Promise<void> {
    if (m.k === 'join') return this.join(id);
    if (m.k === 'leave') return this.drop(id);
    if (m.k === 'answer' && typeof m.sdp === 'string') await this.viewers.get(id)?.accept(m.sdp);
  }

  private async join(id: string): Promise<void> {
    if (!this.running || !this.factory) {
      this.port.send(id, { t: 'stm', k: 'end' });
      return;
    }
    this.viewers.get(id)?.close();
    const peer = this.factory();
    this.viewers.set(id, peer);
    this.countChanged();
    let sdp: string;
    try {
      sdp = await peer.offer();
    } catch {
      this.drop(id);
      return;
    }
    if (this.viewers.get(id) === peer) this.port.send(id, { t: 'stm', k: 'offer', sdp });
  }

  /** A viewer left (or disconnected): its peer closes and the others see the new count. */
  drop(id: string): void {
    const peer = this.viewers.get(id);
    if (!peer) return;
    this.viewers.delete(id);
    peer.close();
    this.countChanged();
  }

  stop(): void {
    if (!this.running) return;
    this.running = false;
    this.factory = null;
    const told = new Set([...this.port.audience(), ...this.viewers.keys()]);
    for (const id of told) this.port.send(id, { t: 'stm', k: 'end' });
    for (const peer of this.viewers.values()) peer.close();
    this.viewers.clear();
    this.port.update();
  }

  private countChanged(): void {
    const n = this.viewers.size;
    for (const id of this.viewers.keys()) this.port.send(id, { t: 'stm', k: 'lv', n });
    this.port.update();
  }
}
