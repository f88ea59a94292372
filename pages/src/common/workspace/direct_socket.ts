// A direct data channel dressed as a guest's relay socket, so the guest's session runs unchanged
// over it: the "join" frame is answered with "joined" (the host is at the other end already),
// "d" frames travel as bare session messages, and a host's "bye" message or the channel's end
// reach the session as the relay's "bye" and close.

import type { DirectChannel } from './data_channel';
import type { JsonObject } from './frames';
import { OPEN, type SocketLike } from './socket';

const CLOSED = 3;

export function directSocket(channel: DirectChannel): SocketLike {
  let state = OPEN;
  const later = (fn: () => void) => void Promise.resolve().then(fn);
  const socket: SocketLike = {
    get readyState() {
      return state;
    },
    get bufferedAmount() {
      return channel.bufferedAmount;
    },
    onopen: null,
    onmessage: null,
    onclose: null,
    onerror: null,
    send(text: string) {
      if (state !== OPEN) throw new Error('closed');
      const f = JSON.parse(text) as JsonObject;
      if (f.t === 'join') later(() => deliver({ t: 'joined' }));
      else if (f.t === 'd' && f.d && typeof f.d === 'object' && !Array.isArray(f.d)) void channel.send(f.d as JsonObject);
      else if (f.t === 'bye') void channel.send({ t: 'bye' });
    },
    close() {
      if (state === CLOSED) return;
      state = CLOSED;
      channel.close();
    },
  };
  const deliver = (frame: JsonObject) => state === OPEN && socket.onmessage?.({ data: JSON.stringify(frame) });
  channel.onMessage = (m) => deliver(m.t === 'bye' ? { t: 'bye' } : { t: 'd', d: m });
  channel.onClose = () => {
    if (state === CLOSED) return;
    state = CLOSED;
    socket.onclose?.({});
  };
  later(() => state === OPEN && socket.onopen?.({}));
  return socket;
}
