// Timing shared by the benchmarks that run the Engine against a reference in the same process:
// the clock, rounds of repeated work, the median and best of rounds, and the printed ratio.
// Bundled into each benchmark by esbuild (Node or the page), so it imports nothing.

export type Clock = () => number; // milliseconds

// The process's CPU time (user + system): on a shared machine, waiting for a core does not count.
export const cpuMs: Clock = () => {
  const u = process.cpuUsage();
  return (u.user + u.system) / 1000;
};

// Milliseconds per call of `work` over one round of at least `times` calls and, when given, at
// least `minMs` milliseconds.
export function msPer(work: () => void, times: number, opts: { minMs?: number; clock?: Clock } = {}): number {
  const clock = opts.clock ?? cpuMs;
  const minMs = opts.minMs ?? 0;
  const t0 = clock();
  let n = 0, spent = 0;
  while (n < times || spent < minMs) {
    work();
    n++;
    spent = clock() - t0;
  }
  return spent / n;
}

export function median(v: readonly number[]): number {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

export const best = (v: readonly number[]): number => Math.min(...v);

// Rounds of each measurement taken in turn, so a change in the machine's load hits all alike.
// Returns the rounds of each, in the order given.
export function alternate(rounds: number, ...measures: (() => number)[]): number[][] {
  const out = measures.map((): number[] => []);
  for (let r = 0; r < rounds; r++) measures.forEach((m, i) => out[i].push(m()));
  return out;
}

// A ratio as the benchmarks print it.
export const ratio = (value: number, reference: number, digits = 2): string => (value / reference).toFixed(digits);

// The three-line block of an Engine measurement against its plain loop: ms per tick of each and
// the ratio, followed by `note` (goal, check of the result, warnings).
export function engineVsPlain(label: string, engine: number, plain: number, how: string, note: string): string {
  return [
    label,
    `  engine      ${engine.toFixed(3)} ms/tick (${how})`,
    `  plain loop  ${plain.toFixed(3)} ms/tick`,
    `  ratio       ${ratio(engine, plain)}×${note}`,
  ].join('\n');
}
