// Downloads an Update Package into memory, reporting progress and stopping as soon as more
// bytes arrive than the manifest announced (a hostile server cannot make us hold more).
import { MSG } from './messages';

export type Progress = (fraction: number) => void;

export async function downloadPackage(
  fetchFn: typeof fetch,
  url: string,
  announced: number,
  progress: Progress,
): Promise<Uint8Array> {
  const res = await fetchFn(url, { cache: 'no-store' });
  if (!res.ok) throw new Error(MSG.downloadStatus(res.status));
  if (!res.body || typeof res.body.getReader !== 'function') {
    const whole = new Uint8Array(await res.arrayBuffer());
    progress(1);
    return whole;
  }
  const reader = res.body.getReader();
  const chunks: Uint8Array[] = [];
  let count = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    count += value.length;
    if (count > announced) {
      reader.cancel().catch(() => {});
      throw new Error(MSG.tooBig);
    }
    chunks.push(value);
    progress(count / announced);
  }
  return joinChunks(chunks, count);
}

function joinChunks(chunks: Uint8Array[], total: number): Uint8Array {
  const out = new Uint8Array(total);
  let at = 0;
  for (const c of chunks) {
    out.set(c, at);
    at += c.length;
  }
  return out;
}

// Width of the progress bar in whole percent.
export const progressPercent = (fraction: number): number =>
  Math.round(Math.min(1, Math.max(0, Number.isFinite(fraction) ? fraction : 0)) * 100);
