// The particle preview: emission by rate, motion with gravity, colour and size over life.

export interface EmitterSettings {
  rate: number;
  life: number;
  speed: number;
  angle: number;
  spread: number;
  size: number;
  gravity: number;
  max: number;
  color: string;
  color2: string;
  pshape?: string;
}

export interface Particle {
  x: number;
  y: number;
  vx: number;
  vy: number;
  age: number;
}

const num = (v: unknown, d: number) => (typeof v === 'number' && Number.isFinite(v) ? v : d);

/** Settings read from an emitter object; missing angle and spread default to −90 and 40. */
export function settingsOf(o: Record<string, unknown>): EmitterSettings {
  return {
    rate: Math.max(0, num(o.rate, 40)), life: Math.max(0.01, num(o.life, 1.5)), speed: num(o.speed, 160),
    angle: num(o.angle, -90), spread: num(o.spread, 40), size: Math.max(0, num(o.size, 8)),
    gravity: num(o.gravity, 80), max: Math.max(0, Math.floor(num(o.max, 300))),
    color: typeof o.color === 'string' ? o.color : '#ffb347', color2: typeof o.color2 === 'string' ? o.color2 : '#ff3b3b',
    pshape: o.pshape === 'square' ? 'square' : '',
  };
}

export class ParticleSim {
  particles: Particle[] = [];
  private due = 0;

  constructor(public x: number, public y: number, private random: () => number = Math.random) {}

  private spawn(s: EmitterSettings): void {
    if (this.particles.length >= s.max) return;
    const dir = ((s.angle + (this.random() - 0.5) * s.spread) * Math.PI) / 180;
    const v = s.speed * (0.6 + this.random() * 0.8);
    this.particles.push({
      x: this.x + (this.random() - 0.5) * 4, y: this.y + (this.random() - 0.5) * 4,
      vx: Math.cos(dir) * v, vy: Math.sin(dir) * v, age: 0,
    });
  }

  /** Advances dt seconds: due particles are born (fractions carry over), the living move and age. */
  step(s: EmitterSettings, dt: number): void {
    this.due += s.rate * dt;
    while (this.due >= 1) {
      this.due -= 1;
      this.spawn(s);
    }
    const alive: Particle[] = [];
    for (const p of this.particles) {
      p.age += dt;
      if (p.age >= s.life) continue;
      p.vy += s.gravity * dt;
      p.x += p.vx * dt;
      p.y += p.vy * dt;
      alive.push(p);
    }
    this.particles = alive;
  }

  burst(s: EmitterSettings, n = 30): void {
    for (let i = 0; i < n; i++) this.spawn(s);
  }
}

/** How a particle looks at its age: colour mix 0→1, opacity 1→0, radius size→size/2. */
export function looks(s: EmitterSettings, p: Particle): { mix: number; alpha: number; radius: number } {
  const k = Math.max(0, Math.min(1, p.age / s.life));
  return { mix: k, alpha: 1 - k, radius: s.size * (1 - k / 2) };
}

export function mixHex(a: string, b: string, k: number): string {
  const pa = parseInt(a.slice(1, 7), 16), pb = parseInt(b.slice(1, 7), 16);
  if (Number.isNaN(pa) || Number.isNaN(pb)) return a;
  const ch = (n: number, s: number) => (n >> s) & 255;
  const m = (s: number) => Math.round(ch(pa, s) + (ch(pb, s) - ch(pa, s)) * k);
  return `rgb(${m(16)},${m(8)},${m(0)})`;
}

export const PRESETS: Record<string, Partial<EmitterSettings>> = {
  Chispas: { rate: 60, life: 0.8, speed: 260, angle: -90, spread: 120, size: 4, gravity: 300, color: '#fff3a0', color2: '#ff7a00', pshape: 'square' },
  Fuego: { rate: 80, life: 1, speed: 120, angle: -90, spread: 30, size: 14, gravity: -60, color: '#ffd23f', color2: '#ff2d00', pshape: '' },
  Humo: { rate: 20, life: 2.5, speed: 50, angle: -90, spread: 40, size: 18, gravity: -20, color: '#9aa0a6', color2: '#2b2f36', pshape: '' },
  Nieve: { rate: 30, life: 4, speed: 40, angle: 90, spread: 60, size: 4, gravity: 10, color: '#ffffff', color2: '#cfe8ff', pshape: '' },
  Magia: { rate: 50, life: 1.4, speed: 90, angle: -90, spread: 360, size: 6, gravity: -30, color: '#c77dff', color2: '#4cc9f0', pshape: '' },
};
