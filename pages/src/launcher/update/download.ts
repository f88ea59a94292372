// Downloads an Update Package into memory, reporting progress. The manifest announces the size
// (at most 64 MiB), so the bytes go straight into one buffer of that size as they arrive: a
// hostile server can make us hold no more than announced (the first excess chunk stops the
// download), and a server that stops sending ends it after the stall time.
import { Watchdog } from './deadline';
import { MSG } from './messages';

export type Progress = (fraction: number) => void;

export async function downloadPackage(
  fetchFn: typeof fetch,
  url: string,
  announced: number,
  progress: Progress,
  stallMs: number,
): Promise<Uint8Array> {
  const dog = new Watchdog(stallMs, MSG.stalled);
  try {
    const res = await dog.race(fetchFn(url, { cache: 'no-store', signal: dog.signal }));
    if (!res.ok) {
      res.body?.cancel().catch(() => {});
      throw new Error(MSG.downloadStatus(res.status));
    }
    if (!res.body) return new Uint8Array(0);
    return await readInto(res.body.getReader(), announced, progress, dog);
  } finally {
    dog.stop();
  }
}

async function readInto(
  reader: ReadableStreamDefaultReader<Uint8Array>,
  announced: number,
  progress: Progress,
  dog: Watchdog,
): Promise<Uint8Array> {
  const out = new Uint8Array(announced);
  let count = 0;
  try {
    for (;;) {
      dog.restart();
      const { done, value } = await dog.race(reader.read());
      if (done) break;
      if (count + value.length > announced) throw new Error(MSG.tooBig);
      out.set(value, count);
      count += value.length;
      progress(count / announced);
    }
  } catch (err) {
    reader.cancel().catch(() => {});
    throw err;
  }
  // A short download keeps its true length, so the size check names it.
  return count === announced ? out : out.subarray(0, count);
}

// Width of the progress bar in whole percent.
export const progressPercent = (fraction: number): number =>
  Math.round(Math.min(1, Math.max(0, Number.isFinite(fraction) ? fraction : 0)) * 100);
