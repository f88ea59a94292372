// The browser's WebRTC for direct connections, shared by the Engine host and the Mobile page:
// peer connections with the ICE servers of the settings, candidate gathering awaited at most
// 5 s (the codes carry every candidate, since nothing else carries them later), data channels
// as `ChannelLike`, and the reachability probe of the "Conexión entre equipos" dialog.

import { storageGetJson } from '../storage';
import type { ChannelLike } from './data_channel';
import { ICE_KEY, NOTHING_REACHED, PROBE_MS, chooseIceServers, noteCandidate, type IceServer, type Reachability } from './ice';

export const GATHER_MS = 5_000;

/** The ICE servers saved on this device (`vw:ice`), else the defaults. */
export function iceServers(): IceServer[] {
  return chooseIceServers(storageGetJson(ICE_KEY));
}

export const rtcAvailable = (): boolean => typeof RTCPeerConnection === 'function';

export function newPeer(servers: IceServer[] = iceServers()): RTCPeerConnection {
  return new RTCPeerConnection({ iceServers: servers as RTCIceServer[] });
}

/** Resolves when candidate gathering completed, or after `ms`. */
export function gathered(pc: RTCPeerConnection, ms = GATHER_MS): Promise<void> {
  if (pc.iceGatheringState === 'complete') return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(finish, ms);
    function finish() {
      clearTimeout(timer);
      pc.removeEventListener('icegatheringstatechange', check);
      resolve();
    }
    function check() {
      if (pc.iceGatheringState === 'complete') finish();
    }
    pc.addEventListener('icegatheringstatechange', check);
  });
}

/** A data channel as a `ChannelLike`; closing it closes its peer connection too. */
export function channelOf(dc: RTCDataChannel, pc: RTCPeerConnection): ChannelLike {
  let ended = false;
  const raw: ChannelLike = {
    get readyState() {
      return dc.readyState;
    },
    get bufferedAmount() {
      return dc.bufferedAmount;
    },
    onmessage: null,
    onclose: null,
    send: (text) => dc.send(text),
    close: () => {
      dc.close();
      pc.close();
      closed();
    },
  };
  function closed() {
    if (ended) return;
    ended = true;
    raw.onclose?.();
  }
  dc.onmessage = (e) => raw.onmessage?.(String(e.data));
  dc.onclose = closed;
  pc.addEventListener('connectionstatechange', () => {
    if (pc.connectionState === 'closed' || pc.connectionState === 'failed') closed();
  });
  return raw;
}

/** Waits for a data channel to open; rejects when it closes first. */
export function opened(dc: RTCDataChannel): Promise<RTCDataChannel> {
  if (dc.readyState === 'open') return Promise.resolve(dc);
  return new Promise((resolve, reject) => {
    dc.addEventListener('open', () => resolve(dc), { once: true });
    dc.addEventListener('close', () => reject(new Error('closed')), { once: true });
  });
}

/** The offering side: a peer with a data channel and its offer, candidates included. */
export async function makeOffer(label: string): Promise<{ pc: RTCPeerConnection; dc: RTCDataChannel; sdp: string }> {
  const pc = newPeer();
  const dc = pc.createDataChannel(label);
  await pc.setLocalDescription(await pc.createOffer());
  await gathered(pc);
  return { pc, dc, sdp: pc.localDescription!.sdp };
}

/** The answering side: the answer to an offer and the data channel the offerer opens. */
export async function answerOffer(offerSdp: string): Promise<{ pc: RTCPeerConnection; sdp: string; channel: Promise<ChannelLike> }> {
  const pc = newPeer();
  const channel = new Promise<ChannelLike>((resolve) => {
    pc.ondatachannel = (e) => void opened(e.channel).then((dc) => resolve(channelOf(dc, pc)), () => undefined);
  });
  try {
    await pc.setRemoteDescription({ type: 'offer', sdp: offerSdp });
    await pc.setLocalDescription(await pc.createAnswer());
  } catch (e) {
    pc.close();
    throw e;
  }
  await gathered(pc);
  return { pc, sdp: pc.localDescription!.sdp, channel };
}

/**
 * Gathers candidates with the given servers for at most 8 s, reporting what each one shows:
 * a host candidate means the local network, a server-reflexive one a STUN answer, a relay one
 * a working TURN server.
 */
export async function probeIce(servers: IceServer[], seen: (r: Reachability) => void, ms = PROBE_MS): Promise<Reachability> {
  let r = NOTHING_REACHED;
  let pc: RTCPeerConnection;
  try {
    pc = newPeer(servers);
  } catch {
    return r;
  }
  pc.onicecandidate = (e) => {
    if (!e.candidate?.candidate) return;
    r = noteCandidate(r, e.candidate.candidate);
    seen(r);
  };
  try {
    pc.createDataChannel('probe');
    await pc.setLocalDescription(await pc.createOffer());
    await gathered(pc, ms);
  } catch {
    // servers the browser refuses count as unreachable
  } finally {
    pc.close();
  }
  return r;
}
