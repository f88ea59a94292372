// Joining a Host directly, without the relay: this device's offer as a "VWC1." code, the Host's
// answer pasted back, and the data channel once it opens, handed to the live session.

import type { ChannelLike } from '../../common/workspace/data_channel';
import { ANSWER_APPLIED, offerCode, readHostAnswer, SESSION_APP } from '../../common/workspace/direct_codes';
import { channelOf, makeOffer, opened } from '../../common/workspace/rtc';

export const CONNECTING_DIRECT = 'Conectando con el Host…';
export const SLOW_DIRECT = 'Conectando… está tardando un poco.';
export const DIRECT_FAILED = 'No se pudo conectar. Genera un código nuevo e inténtenlo otra vez; si siguen sin poder, configuren un servidor TURN (Configuración → Conexión entre equipos).';
const NOT_APPLICABLE = 'Esa respuesta no corresponde a este código: genera un código nuevo';
const GIVE_UP_MS = 20_000;

export class DirectJoin {
  code = '';
  private offer: Awaited<ReturnType<typeof makeOffer>> | null = null;
  private applied = false;

  /** Makes this device's code (candidate gathering takes up to 5 s). */
  async create(): Promise<string> {
    this.offer = await makeOffer(SESSION_APP);
    this.code = offerCode(this.offer.sdp);
    return this.code;
  }

  /**
   * Applies the Host's answer; answers a refusal's sentence, or null and later calls `open`
   * with the channel (or `status` with what is happening).
   */
  async apply(text: string, open: (c: ChannelLike) => void, status: (text: string) => void): Promise<string | null> {
    const o = this.offer;
    if (!o) return DIRECT_FAILED;
    const read = readHostAnswer(text, o.sdp);
    if (!read.ok) return read.error;
    if (this.applied) return ANSWER_APPLIED;
    this.applied = true;
    try {
      await o.pc.setRemoteDescription({ type: 'answer', sdp: read.sdp });
    } catch {
      this.applied = false;
      return NOT_APPLICABLE;
    }
    status(CONNECTING_DIRECT);
    let done = false;
    o.pc.addEventListener('connectionstatechange', () => {
      if (!done && o.pc.connectionState === 'failed') status(SLOW_DIRECT);
    });
    const timer = setTimeout(() => {
      if (done) return;
      done = true;
      o.pc.close();
      status(DIRECT_FAILED);
    }, GIVE_UP_MS);
    opened(o.dc).then((dc) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      open(channelOf(dc, o.pc));
    }, () => undefined);
    return null;
  }

  close(): void {
    if (!this.applied) this.offer?.pc.close();
  }
}
