// Walks a tar archive as it is gunzipped, chunk by chunk, into a table from entry name to entry
// bytes. Only the name and size fields of each 512-byte header are used: type flags, the ustar
// prefix, long-name records and checksums are deliberately not interpreted, so every header is a
// file. Entries are kept only when asked for; a kept entry that lies inside one chunk is a view
// of that chunk, one that spans chunks is assembled in a buffer of its own size. Nothing else is
// copied, and entries nobody asked for are skipped without being held.
import { MSG } from './messages';

const BLOCK = 512;
const utf8 = new TextDecoder('utf-8');

const cutAtNul = (bytes: Uint8Array): Uint8Array => {
  const end = bytes.indexOf(0);
  return end < 0 ? bytes : bytes.subarray(0, end);
};

const isZeroBlock = (block: Uint8Array): boolean => block.every((b) => b === 0);

function entrySize(header: Uint8Array): number {
  const text = utf8.decode(cutAtNul(header.subarray(124, 136))).trim();
  if (text === '') return 0;
  if (!/^[0-7]+$/.test(text)) return NaN;
  return parseInt(text, 8);
}

interface OpenEntry {
  name: string;
  size: number;
  got: number;
  keep: boolean;
  buffer: Uint8Array | null;
}

export class TarWalk {
  readonly entries = new Map<string, Uint8Array>();
  // True once the end-of-archive block was read; later bytes are ignored.
  ended = false;
  private readonly header = new Uint8Array(BLOCK);
  private headerFill = 0;
  private entry: OpenEntry | null = null;
  private padding = 0;

  // `keep` picks the entries to hold; `maxEntry` refuses an entry larger than any we could take.
  constructor(
    private readonly keep: (name: string) => boolean = () => true,
    private readonly maxEntry = Number.MAX_SAFE_INTEGER,
  ) {}

  push(chunk: Uint8Array): void {
    let at = 0;
    while (at < chunk.length && !this.ended) {
      if (this.entry) at = this.takeData(chunk, at);
      else if (this.padding > 0) {
        const n = Math.min(this.padding, chunk.length - at);
        this.padding -= n;
        at += n;
      } else at = this.takeHeader(chunk, at);
    }
  }

  // The archive is over: an entry whose data was cut short makes the package damaged; a piece
  // shorter than a header, or missing padding after the last entry, is ignored.
  finish(): Map<string, Uint8Array> {
    if (this.entry) throw new Error(MSG.damaged);
    return this.entries;
  }

  private takeHeader(chunk: Uint8Array, at: number): number {
    let block: Uint8Array;
    let next: number;
    if (this.headerFill === 0 && chunk.length - at >= BLOCK) {
      block = chunk.subarray(at, at + BLOCK);
      next = at + BLOCK;
    } else {
      const n = Math.min(BLOCK - this.headerFill, chunk.length - at);
      this.header.set(chunk.subarray(at, at + n), this.headerFill);
      this.headerFill += n;
      if (this.headerFill < BLOCK) return at + n;
      this.headerFill = 0;
      block = this.header;
      next = at + n;
    }
    this.openEntry(block);
    return next;
  }

  private openEntry(block: Uint8Array): void {
    if (isZeroBlock(block)) {
      this.ended = true;
      return;
    }
    const name = utf8.decode(cutAtNul(block.subarray(0, 100)));
    const size = entrySize(block);
    if (!Number.isSafeInteger(size) || size < 0 || size > this.maxEntry) throw new Error(MSG.damaged);
    this.entry = { name, size, got: 0, keep: this.keep(name), buffer: null };
    if (size === 0) this.closeEntry(new Uint8Array(0));
  }

  private takeData(chunk: Uint8Array, at: number): number {
    const e = this.entry!;
    const n = Math.min(e.size - e.got, chunk.length - at);
    if (e.keep) {
      if (e.got === 0 && n === e.size) {
        this.closeEntry(chunk.subarray(at, at + n));
        return at + n;
      }
      e.buffer ??= new Uint8Array(e.size);
      e.buffer.set(chunk.subarray(at, at + n), e.got);
    }
    e.got += n;
    if (e.got === e.size) this.closeEntry(e.buffer);
    return at + n;
  }

  // A later entry with the same name replaces an earlier one.
  private closeEntry(data: Uint8Array | null): void {
    const e = this.entry!;
    if (e.keep && data) this.entries.set(e.name, data);
    this.padding = (BLOCK - (e.size % BLOCK)) % BLOCK;
    this.entry = null;
  }
}

// Reads a whole archive held in memory; every entry is a view into it.
export function readTar(archive: Uint8Array): Map<string, Uint8Array> {
  const walk = new TarWalk();
  walk.push(archive);
  return walk.finish();
}
