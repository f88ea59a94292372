// Reads an uncompressed tar archive held in memory into a table from entry name to entry bytes.
// Only the name and size fields of each 512-byte header are used: type flags, the ustar prefix,
// long-name records and checksums are deliberately not interpreted, so every header is a file.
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

export function readTar(archive: Uint8Array): Map<string, Uint8Array> {
  const entries = new Map<string, Uint8Array>();
  let offset = 0;
  while (archive.length - offset >= BLOCK) {
    const header = archive.subarray(offset, offset + BLOCK);
    if (isZeroBlock(header)) break;
    const name = utf8.decode(cutAtNul(header.subarray(0, 100)));
    const size = entrySize(header);
    const dataStart = offset + BLOCK;
    if (!Number.isSafeInteger(size) || size < 0 || dataStart + size > archive.length) throw new Error(MSG.damaged);
    entries.set(name, archive.subarray(dataStart, dataStart + size));
    offset = dataStart + Math.ceil(size / BLOCK) * BLOCK;
  }
  return entries;
}
