// Watching the Host's game (Stream Play) on the Mobile page, view only: the invitation (chip and
// a dialog once per invitation), joining, the answer to the Host's offer, the viewer count, mute,
// leaving, and the Host ending it. No DOM: the peer connection is the page's `StreamViewer`.

import type { JsonObject } from '../../common/workspace/frames';

export const CONNECTING = 'Conectando con el Host…';
export const STREAM_ENDED = 'El Host terminó el Stream Play';

/** The page's peer connection for one offer: it answers and plays the incoming tracks. */
export interface StreamViewer {
  /** The answer description (candidate gathering awaited at most 5 s). */
  answer(offerSdp: string): Promise<string>;
  close(): void;
}

export interface StreamGuestDeps {
  /** Sends a "stm" message to the Host; false when offline. */
  send(m: JsonObject): boolean;
  viewer(): StreamViewer;
  notice(text: string): void;
  update(): void;
}

export class StreamPlayGuest {
  /** A Stream Play runs on the Host: the chip shows. */
  invited = false;
  host = 'Host';
  /** The invitation dialog is up. */
  asking = false;
  /** The full-screen player is open. */
  watching = false;
  /** "Conectando con el Host…" until the video plays. */
  status = '';
  viewers = 0;
  muted = false;
  private peer: StreamViewer | null = null;

  constructor(private readonly deps: StreamGuestDeps) {}

  receive(m: JsonObject): void {
    switch (m.k) {
      case 'inv':
        this.invited = true;
        this.host = typeof m.host === 'string' && m.host ? m.host : 'Host';
        this.asking = !this.watching;
        break;
      case 'offer':
        if (typeof m.sdp === 'string') void this.answer(m.sdp);
        return;
      case 'lv':
        if (typeof m.n === 'number' && Number.isFinite(m.n)) this.viewers = Math.max(0, Math.round(m.n));
        break;
      case 'end': {
        const shown = this.watching || this.invited;
        this.closePlayer();
        this.invited = this.asking = false;
        if (shown) this.deps.notice(STREAM_ENDED);
        break;
      }
      default:
        return;
    }
    this.deps.update();
  }

  private async answer(sdp: string): Promise<void> {
    if (!this.watching) return;
    this.peer?.close();
    const peer = this.deps.viewer();
    this.peer = peer;
    let answer: string;
    try {
      answer = await peer.answer(sdp);
    } catch (err) {
      if (this.peer === peer) console.warn('Stream Play', err);
      return;
    }
    if (this.peer === peer && this.watching) this.deps.send({ t: 'stm', k: 'answer', sdp: answer });
  }

  /** "Unirme": asks the Host for the stream and opens the player. */
  join(): void {
    this.asking = false;
    if (!this.deps.send({ t: 'stm', k: 'join' })) {
      this.deps.update();
      return;
    }
    this.watching = true;
    this.status = CONNECTING;
    this.viewers = 0;
    this.deps.update();
  }

  /** "Ahora no": the chip stays for later. */
  decline(): void {
    this.asking = false;
    this.deps.update();
  }

  /** "Salir": tells the Host and closes the player. */
  leave(): void {
    if (this.watching) this.deps.send({ t: 'stm', k: 'leave' });
    this.closePlayer();
    this.deps.update();
  }

  /** The video started playing. */
  playing(): void {
    if (!this.watching || !this.status) return;
    this.status = '';
    this.deps.update();
  }

  toggleMute(): void {
    this.muted = !this.muted;
    this.deps.update();
  }

  /** The session with the Host ended: everything goes without a word. */
  reset(): void {
    this.closePlayer();
    this.invited = this.asking = false;
  }

  private closePlayer(): void {
    this.watching = false;
    this.status = '';
    this.peer?.close();
    this.peer = null;
  }
}
