// How the host reaches one guest: through the relay (frames addressed to the guest's id) or over
// a direct data channel. The session logic speaks only to this interface, so a guest behaves the
// same whichever way it came in.

import { DirectChannel, type ChannelLike } from '../../common/workspace/data_channel';
import type { JsonObject } from '../../common/workspace/frames';

export interface GuestLink {
  readonly kind: 'relay' | 'direct';
  /** Whether messages can still go out. */
  readonly open: boolean;
  /** Sends one session message, in order with the others; dropped when closed. */
  send(m: JsonObject): void;
  /** Waits while too much is buffered towards this guest. */
  drain(): Promise<void>;
  /** Ends this guest's connection. */
  close(): void;
}

/** What a relay link needs of the host's relay connection. */
export interface RelayPort {
  readonly connected: boolean;
  sendTo(id: string, m: JsonObject): void;
  kick(id: string): void;
  drain(): Promise<void>;
}

export function relayLink(id: string, relay: RelayPort): GuestLink {
  return {
    kind: 'relay',
    get open() {
      return relay.connected;
    },
    send: (m) => relay.sendTo(id, m),
    drain: () => relay.drain(),
    close: () => relay.kick(id),
  };
}

/** A direct link; `channel` delivers the guest's messages and its end. */
export function directLink(channel: DirectChannel): GuestLink {
  return {
    kind: 'direct',
    get open() {
      return channel.open;
    },
    send: (m) => void channel.send(m),
    drain: () => channel.drain(),
    close: () => channel.close(),
  };
}

/** A direct guest's connection being set up: the answer to paste and the channel once open. */
export interface DirectAnswer {
  sdp: string;
  channel: Promise<ChannelLike>;
  /** Abandons the connection (the guest never pasted the answer). */
  close(): void;
}

/** Answers a guest's offer description (the browser's WebRTC, or a fake in tests). */
export type DirectAnswerer = (offerSdp: string) => Promise<DirectAnswer>;
