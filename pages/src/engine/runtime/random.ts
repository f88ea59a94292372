// Mulberry32: the seeded generator of a run. Small, fast and good enough for game randomness;
// seeding it with the project's `seed` makes a run reproducible.
export type Rng = () => number;

export function mulberry32(seed: number): Rng {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// A fresh 32-bit seed for runs of projects that do not fix one.
export function randomSeed(): number {
  return Math.floor(Math.random() * 4294967296) >>> 0;
}
