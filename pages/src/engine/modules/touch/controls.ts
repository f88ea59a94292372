// On-screen touch controls: a stick on the left and buttons on the right of the 1920 × 1080
// view, configured by the project's `touch` record, fed by touch points (the page's touch
// pointers, or scripted steps in headless runs). A touch that starts on the stick or on a shown
// button belongs to it until it ends; other touches are free and make taps and swipes.
//
// `touch` record: { auto: show the controls on touch devices (default true), stick: draw and use
// the stick (default true), buttons: [{ name, label, x, y, r, shown }] } — two buttons "A" and
// "B" when the record has none.

export const TAP_SECONDS = 0.3;
export const TAP_SLOP = 30; // px of the view a tap may travel
export const DOUBLE_SECONDS = 0.35;
export const SWIPE_MIN = 120;
export const SWIPE_SECONDS = 0.5;
const STICK_GRAB = 1.4; // the stick answers a little outside its ring

export interface TouchButton {
  name: string;
  label: string;
  x: number;
  y: number;
  r: number;
}

export interface TouchLayout {
  auto: boolean;
  stick: { on: boolean; x: number; y: number; r: number };
  buttons: TouchButton[];
  hidden: Set<string>; // buttons the project starts hidden
}

export interface ButtonState {
  held: boolean;
  pressed: boolean;
  released: boolean;
  tapped: boolean;
  doubled: boolean;
  downFor: number; // seconds held so far (0 when up)
  lastTap: number; // seconds since the last tap (Infinity: none)
}

export interface TouchPoint {
  x: number;
  y: number;
  x0: number;
  y0: number;
  age: number;
  owner: string; // '' free, '#stick', or a button name
}

export interface Gesture {
  tapped: boolean;
  doubled: boolean;
  swipe: '' | 'left' | 'right' | 'up' | 'down';
  lastTap: number;
}

export interface TouchState {
  layout: TouchLayout | null;
  points: Map<number, TouchPoint>;
  ended: TouchPoint[]; // touches that ended since the last step
  buttons: Map<string, ButtonState>;
  free: Gesture;
  stickX: number;
  stickY: number;
  device: boolean; // a touch screen was seen
  show: 'auto' | 'on' | 'off';
  shown: Map<string, boolean>; // per-button switches made by events
  labels: Map<string, string>;
  vibrations: number[]; // milliseconds, for the page
}

const num = (v: unknown, d: number): number => {
  const n = Number(v);
  return Number.isFinite(n) ? n : d;
};
const clampTo = (v: number, lo: number, hi: number): number => Math.min(hi, Math.max(lo, v));

const DEFAULT_BUTTONS: TouchButton[] = [
  { name: 'A', label: 'A', x: 1730, y: 870, r: 95 },
  { name: 'B', label: 'B', x: 1530, y: 950, r: 80 },
];

export function readLayout(rec: unknown): TouchLayout {
  const t = rec && typeof rec === 'object' ? (rec as Record<string, unknown>) : {};
  const s = t.stick && typeof t.stick === 'object' ? (t.stick as Record<string, unknown>) : {};
  const list = Array.isArray(t.buttons) ? t.buttons : null;
  const hidden = new Set<string>();
  const buttons: TouchButton[] = [];
  for (const b of list ?? DEFAULT_BUTTONS) {
    if (!b || typeof b !== 'object') continue;
    const name = String(b.name ?? '').trim();
    if (!name || buttons.some((x) => x.name === name)) continue;
    buttons.push({
      name, label: String(b.label ?? name),
      x: clampTo(num(b.x, 1700), 0, 1920), y: clampTo(num(b.y, 880), 0, 1080), r: clampTo(num(b.r, 90), 20, 400),
    });
    if ((b as { shown?: unknown }).shown === false) hidden.add(name);
  }
  return {
    auto: t.auto !== false,
    stick: { on: s.on !== false, x: clampTo(num(s.x, 250), 0, 1920), y: clampTo(num(s.y, 830), 0, 1080), r: clampTo(num(s.r, 150), 40, 500) },
    buttons, hidden,
  };
}

export function emptyTouch(): TouchState {
  return {
    layout: null, points: new Map(), ended: [], buttons: new Map(), free: { tapped: false, doubled: false, swipe: '', lastTap: Infinity },
    stickX: 0, stickY: 0, device: false, show: 'auto', shown: new Map(), labels: new Map(), vibrations: [],
  };
}

export function visible(st: TouchState): boolean {
  if (!st.layout) return false;
  return st.show === 'on' || (st.show === 'auto' && st.layout.auto && st.device);
}

export function buttonShown(st: TouchState, name: string): boolean {
  return st.shown.get(name) ?? !st.layout?.hidden.has(name);
}

export function buttonState(st: TouchState, name: string): ButtonState {
  let b = st.buttons.get(name);
  if (!b) st.buttons.set(name, (b = { held: false, pressed: false, released: false, tapped: false, doubled: false, downFor: 0, lastTap: Infinity }));
  return b;
}

// Which control a new touch lands on, when the controls are shown.
function ownerAt(st: TouchState, x: number, y: number): string {
  const l = st.layout;
  if (!l || !visible(st)) return '';
  const taken = new Set([...st.points.values()].map((p) => p.owner));
  if (l.stick.on && !taken.has('#stick') && Math.hypot(x - l.stick.x, y - l.stick.y) <= l.stick.r * STICK_GRAB) return '#stick';
  for (const b of l.buttons) if (buttonShown(st, b.name) && Math.hypot(x - b.x, y - b.y) <= b.r) return b.name;
  return '';
}

export function touchStart(st: TouchState, id: number, x: number, y: number): string {
  st.device = true;
  const owner = ownerAt(st, x, y);
  st.points.set(id, { x, y, x0: x, y0: y, age: 0, owner });
  return owner;
}

export function touchMove(st: TouchState, id: number, x: number, y: number): void {
  const p = st.points.get(id);
  if (!p) return;
  p.x = x;
  p.y = y;
}

export function touchEnd(st: TouchState, id: number): void {
  const p = st.points.get(id);
  if (!p) return;
  st.points.delete(id);
  st.ended.push(p);
}

// The main direction of a movement (screen y grows downwards).
export function direction(dx: number, dy: number): Gesture['swipe'] {
  if (dx === 0 && dy === 0) return '';
  if (Math.abs(dx) >= Math.abs(dy)) return dx < 0 ? 'left' : 'right';
  return dy < 0 ? 'up' : 'down';
}

export function swipeOf(p: TouchPoint): Gesture['swipe'] {
  const dx = p.x - p.x0, dy = p.y - p.y0;
  if (p.age > SWIPE_SECONDS || Math.hypot(dx, dy) < SWIPE_MIN) return '';
  return direction(dx, dy);
}

const isTap = (p: TouchPoint): boolean => p.age <= TAP_SECONDS && Math.hypot(p.x - p.x0, p.y - p.y0) <= TAP_SLOP;

// A touch that began and ended between two frames still makes one press and one release.
function stepButton(b: ButtonState, down: TouchPoint | undefined, ended: TouchPoint | undefined, dt: number): void {
  const was = b.held;
  b.held = !!down;
  b.pressed = (!!down || !!ended) && !was;
  b.released = !down && (was || !!ended);
  b.tapped = b.doubled = false;
  b.lastTap += dt;
  b.downFor = down ? b.downFor + dt : 0;
  if (ended && isTap(ended)) {
    b.tapped = true;
    b.doubled = b.lastTap <= DOUBLE_SECONDS;
    b.lastTap = b.doubled ? Infinity : 0;
  }
}

// Once per frame, before the events.
export function stepTouch(st: TouchState, dt: number): void {
  for (const p of st.points.values()) p.age += dt;
  const l = st.layout;
  const byOwner = new Map<string, TouchPoint>();
  for (const p of st.points.values()) if (p.owner) byOwner.set(p.owner, p);
  const endedBy = new Map<string, TouchPoint>();
  for (const p of st.ended) if (p.owner) endedBy.set(p.owner, p);
  for (const b of l?.buttons ?? []) stepButton(buttonState(st, b.name), byOwner.get(b.name), endedBy.get(b.name), dt);
  const s = byOwner.get('#stick');
  if (s && l) {
    let dx = (s.x - l.stick.x) / l.stick.r, dy = (s.y - l.stick.y) / l.stick.r;
    const m = Math.hypot(dx, dy);
    if (m > 1) {
      dx /= m;
      dy /= m;
    }
    st.stickX = dx;
    st.stickY = dy;
  } else st.stickX = st.stickY = 0;
  const g = st.free;
  g.tapped = g.doubled = false;
  g.swipe = '';
  g.lastTap += dt;
  for (const p of st.ended) {
    if (p.owner) continue;
    const sw = swipeOf(p);
    if (sw) g.swipe = sw;
    else if (isTap(p)) {
      g.tapped = true;
      g.doubled = g.lastTap <= DOUBLE_SECONDS;
      g.lastTap = g.doubled ? Infinity : 0;
    }
  }
  st.ended.length = 0;
}
