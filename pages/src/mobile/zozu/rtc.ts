// The browser side of a board's direct connection: peers with the shared ICE settings, offers and answers as
// "VWC1." codes, and the data channel "wb" as a text channel for the board room.

import { gathered, newPeer } from '../../common/workspace/rtc';
import { decodeCode, encodeCode } from '../../common/workspace/connection_code';
import { BUFFER_HIGH, BUFFER_LOW } from '../../common/workspace/data_channel';
import type { RawChannel } from './board_room';

export const OWN_CODE = 'Ese es tu propio código. Pega la respuesta que te mandó el Host';
export const NOT_AN_ANSWER = 'Eso no es la respuesta de un Host';
export const WORKSPACE_ANSWER = 'Esa respuesta es de VORAN Workspace, no de una pizarra';
export const ALREADY_APPLIED = 'Esa respuesta ya estaba aplicada: espera unos segundos.';
export const IS_ANSWER = 'Eso es una respuesta. Pega el código que generó tu invitado (empieza con VWC1.)';
export const NOT_A_GUEST = 'Ese código no es de un invitado';
export const WORKSPACE_OFFER = 'Ese código es para VORAN Workspace. Tu invitado debe entrar a ZozuRivoz → «Unirse a una pizarra».';

const PIECES_BEFORE_CHECK = 10;

/**
 * A data channel as the board room's text channel. Texts go out strictly in order; after every ten
 * the queue waits until less than 2,000,000 bytes are buffered, so a large board never overfills
 * the channel.
 */
export function channelOf(dc: RTCDataChannel, pc: RTCPeerConnection): RawChannel {
  const queue: string[] = [];
  let pumping = false;
  let sent = 0;
  dc.bufferedAmountLowThreshold = BUFFER_LOW;
  const drained = () => new Promise<void>((resolve) => {
    if (dc.bufferedAmount < BUFFER_HIGH || dc.readyState !== 'open') return resolve();
    dc.addEventListener('bufferedamountlow', () => resolve(), { once: true });
    dc.addEventListener('close', () => resolve(), { once: true });
  });
  const pump = async () => {
    if (pumping) return;
    pumping = true;
    try {
      while (queue.length && dc.readyState === 'open') {
        dc.send(queue.shift()!);
        if (++sent % PIECES_BEFORE_CHECK === 0) await drained();
      }
    } catch {
      queue.length = 0; // the channel closed under us; its close event ends the board
    } finally {
      pumping = false;
    }
  };
  const raw: RawChannel = {
    onmessage: null,
    onclose: null,
    send: (text) => {
      queue.push(text);
      void pump();
    },
    close: () => {
      dc.close();
      pc.close();
    },
  };
  dc.onmessage = (e) => raw.onmessage?.(String(e.data));
  const closed = () => raw.onclose?.();
  dc.onclose = closed;
  pc.addEventListener('connectionstatechange', () => {
    if (pc.connectionState === 'closed' || pc.connectionState === 'failed') closed();
  });
  return raw;
}

/** The guest's side: an offer code now, the Host's answer later. */
export class GuestOffer {
  readonly pc = newPeer();
  readonly dc = this.pc.createDataChannel('wb');
  code = '';
  private applied = false;

  async create(): Promise<string> {
    await this.pc.setLocalDescription(await this.pc.createOffer());
    await gathered(this.pc);
    this.code = encodeCode({ t: 'o', sdp: this.pc.localDescription!.sdp, app: 'wb' });
    return this.code;
  }

  /** Applies the Host's answer; answers the refusal's sentence or null. */
  async answer(text: string): Promise<string | null> {
    const d = decodeCode(text);
    if (!d.ok) return d.error;
    if (d.code.t === 'o' && d.code.sdp === this.pc.localDescription?.sdp) return OWN_CODE;
    if (d.code.t !== 'a' || typeof d.code.sdp !== 'string') return NOT_AN_ANSWER;
    if (d.code.app !== 'wb') return WORKSPACE_ANSWER;
    if (this.applied) return ALREADY_APPLIED;
    this.applied = true;
    await this.pc.setRemoteDescription({ type: 'answer', sdp: d.code.sdp });
    return null;
  }
}

/** The Host's side for one guest: its offer in, an answer code out. */
export async function answerGuest(text: string): Promise<{ error: string } | { code: string; pc: RTCPeerConnection; channel: Promise<RTCDataChannel> }> {
  const d = decodeCode(text);
  if (!d.ok) return { error: d.error };
  if (d.code.t === 'a') return { error: IS_ANSWER };
  if (d.code.t !== 'o' || typeof d.code.sdp !== 'string') return { error: NOT_A_GUEST };
  if (d.code.app !== 'wb') return { error: WORKSPACE_OFFER };
  const pc = newPeer();
  const channel = new Promise<RTCDataChannel>((resolve) => {
    pc.ondatachannel = (e) => {
      const dc = e.channel;
      if (dc.readyState === 'open') resolve(dc);
      else dc.onopen = () => resolve(dc);
    };
  });
  await pc.setRemoteDescription({ type: 'offer', sdp: d.code.sdp });
  await pc.setLocalDescription(await pc.createAnswer());
  await gathered(pc);
  return { code: encodeCode({ t: 'a', sdp: pc.localDescription!.sdp, app: 'wb' }), pc, channel };
}
