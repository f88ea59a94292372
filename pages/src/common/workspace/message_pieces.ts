// JSON messages over a data channel: a message longer than 30,000 characters travels as pieces
// {z, i, n, d} that the receiver joins when all have arrived.

export const PIECE_CHARS = 30_000;

export interface Piece {
  z: string;
  i: number;
  n: number;
  d: string;
}

/** The texts to send for one message: itself, or its pieces under one id. */
export function splitMessage(message: unknown, id: () => string): string[] {
  const text = JSON.stringify(message);
  if (text.length <= PIECE_CHARS) return [text];
  const z = id();
  const n = Math.ceil(text.length / PIECE_CHARS);
  const out: string[] = [];
  for (let i = 0; i < n; i++) out.push(JSON.stringify({ z, i, n, d: text.slice(i * PIECE_CHARS, (i + 1) * PIECE_CHARS) } satisfies Piece));
  return out;
}

/** Joins received texts back into messages; pieces wait until their message is whole. */
export class PieceJoiner {
  private open = new Map<string, { n: number; parts: string[]; got: number }>();

  /** The message a text completes, or undefined (a piece still waiting, or not JSON). */
  receive(text: string): unknown {
    let value: unknown;
    try {
      value = JSON.parse(text);
    } catch {
      return undefined;
    }
    const p = value as Partial<Piece>;
    if (!p || typeof p !== 'object' || typeof p.z !== 'string' || typeof p.d !== 'string' || !Number.isInteger(p.i) || !Number.isInteger(p.n)) return value;
    const n = p.n!, i = p.i!;
    if (n < 1 || n > 10_000 || i < 0 || i >= n) return undefined;
    let entry = this.open.get(p.z);
    if (!entry || entry.n !== n) {
      entry = { n, parts: new Array(n), got: 0 };
      this.open.set(p.z, entry);
    }
    if (entry.parts[i] === undefined) {
      entry.parts[i] = p.d;
      entry.got += 1;
    }
    if (entry.got < n) return undefined;
    this.open.delete(p.z);
    try {
      return JSON.parse(entry.parts.join(''));
    } catch {
      return undefined;
    }
  }
}
