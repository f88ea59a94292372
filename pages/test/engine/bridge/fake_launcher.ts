// A scripted stand-in for the launcher's loopback server: records every request and answers from
// a queue, so a test can hold an answer back while it edits.
import type { FetchAnswer, FetchInit, FetchLike } from '../../../src/engine/bridge';

export interface Sent {
  url: string;
  init: FetchInit;
}

export type Reply = { status: number; body: string } | 'network-error';

export function fakeLauncher() {
  const sent: Sent[] = [];
  const queue: Array<Reply | Promise<Reply>> = [];
  const fetch: FetchLike = async (url, init = {}) => {
    sent.push({ url, init });
    const next = await (queue.shift() ?? { status: 200, body: 'ok' });
    if (next === 'network-error') throw new TypeError('Failed to fetch');
    const answer: FetchAnswer = { ok: next.status >= 200 && next.status < 300, status: next.status, text: async () => next.body };
    return answer;
  };
  return { sent, queue, fetch };
}

// An answer the test releases later.
export function held(): { reply: Promise<Reply>; release(r: Reply): void } {
  let release!: (r: Reply) => void;
  const reply = new Promise<Reply>((r) => (release = r));
  return { reply, release };
}
