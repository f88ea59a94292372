// The easing curves of tweens: progress p in [0, 1] → eased progress (0 at 0, 1 at 1; the back
// and elastic curves overshoot on the way).

export type Ease = (p: number) => number;

const C1 = 1.70158;
const C2 = C1 * 1.525;
const C3 = C1 + 1;
const C4 = (2 * Math.PI) / 3;
const C5 = (2 * Math.PI) / 4.5;

function bounceOut(p: number): number {
  const n = 7.5625;
  const d = 2.75;
  if (p < 1 / d) return n * p * p;
  if (p < 2 / d) return n * (p -= 1.5 / d) * p + 0.75;
  if (p < 2.5 / d) return n * (p -= 2.25 / d) * p + 0.9375;
  return n * (p -= 2.625 / d) * p + 0.984375;
}

const inOut = (ein: Ease): Ease => (p) => (p < 0.5 ? ein(2 * p) / 2 : 1 - ein(2 - 2 * p) / 2);
const out = (ein: Ease): Ease => (p) => 1 - ein(1 - p);

const quad: Ease = (p) => p * p;
const cubic: Ease = (p) => p * p * p;
const quart: Ease = (p) => p ** 4;
const sine: Ease = (p) => 1 - Math.cos((p * Math.PI) / 2);
const expo: Ease = (p) => (p <= 0 ? 0 : 2 ** (10 * p - 10));
const circ: Ease = (p) => 1 - Math.sqrt(1 - p * p);
const back: Ease = (p) => C3 * p ** 3 - C1 * p * p;
const elastic: Ease = (p) => (p <= 0 ? 0 : p >= 1 ? 1 : -(2 ** (10 * p - 10)) * Math.sin((p * 10 - 10.75) * C4));
const bounceIn: Ease = (p) => 1 - bounceOut(1 - p);

// Names shown in the editor's choice, in this order; the stored value is the index.
export const EASES: readonly [string, Ease][] = [
  ['Lineal', (p) => p],
  ['Entrada cuadrática', quad], ['Salida cuadrática', out(quad)], ['Entrada y salida cuadrática', inOut(quad)],
  ['Entrada cúbica', cubic], ['Salida cúbica', out(cubic)], ['Entrada y salida cúbica', inOut(cubic)],
  ['Entrada cuártica', quart], ['Salida cuártica', out(quart)], ['Entrada y salida cuártica', inOut(quart)],
  ['Entrada senoidal', sine], ['Salida senoidal', out(sine)], ['Entrada y salida senoidal', inOut(sine)],
  ['Entrada exponencial', expo], ['Salida exponencial', out(expo)], ['Entrada y salida exponencial', inOut(expo)],
  ['Entrada circular', circ], ['Salida circular', out(circ)], ['Entrada y salida circular', inOut(circ)],
  ['Entrada con retroceso', back], ['Salida con rebase', out(back)], ['Entrada y salida con rebase', (p) => (p < 0.5
    ? ((2 * p) ** 2 * ((C2 + 1) * 2 * p - C2)) / 2
    : ((2 * p - 2) ** 2 * ((C2 + 1) * (p * 2 - 2) + C2) + 2) / 2)],
  ['Entrada elástica', elastic], ['Salida elástica', (p) => (p <= 0 ? 0 : p >= 1 ? 1 : 2 ** (-10 * p) * Math.sin((p * 10 - 0.75) * C4) + 1)],
  ['Entrada y salida elástica', (p) => (p <= 0 ? 0 : p >= 1 ? 1 : p < 0.5
    ? -(2 ** (20 * p - 10) * Math.sin((20 * p - 11.125) * C5)) / 2
    : (2 ** (-20 * p + 10) * Math.sin((20 * p - 11.125) * C5)) / 2 + 1)],
  ['Entrada con rebote', bounceIn], ['Salida con rebote', bounceOut], ['Entrada y salida con rebote', inOut(bounceIn)],
];

export const EASE_NAMES = EASES.map(([n]) => n);

// A stored easing: its index, or its name (any case; English names of the usual set are read too).
export function easeOf(v: unknown): Ease {
  const n = Number(v);
  if (v !== '' && v !== null && Number.isInteger(n) && EASES[n]) return EASES[n][1];
  const t = String(v ?? '').trim().toLowerCase();
  const named = EASES.find(([name]) => name.toLowerCase() === t);
  if (named) return named[1];
  const english = ENGLISH[t.replace(/[\s_-]/g, '')];
  return english !== undefined ? EASES[english][1] : EASES[0][1];
}

const ENGLISH: Record<string, number> = (() => {
  const out: Record<string, number> = { linear: 0 };
  const families = ['quad', 'cubic', 'quart', 'sine', 'expo', 'circ', 'back', 'elastic', 'bounce'];
  families.forEach((f, i) => {
    out['easein' + f] = 1 + i * 3;
    out['easeout' + f] = 2 + i * 3;
    out['easeinout' + f] = 3 + i * 3;
  });
  return out;
})();
