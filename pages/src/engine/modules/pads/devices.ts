// Game pads: raw device readings (fed by the page from the Gamepad API, or by scripted steps in
// headless runs) turned into up to four players. Each frame `stepPads` compares the players'
// buttons with the last frame's, so every press and release is seen by exactly one tick.
//
// With several pads allowed, each new pad takes the first free player slot in connection order
// (up to the project's maximum); a pad that comes back after a disconnection gets its old slot
// back when it is still free. With one pad, every connected pad drives player 1.

export const BUTTONS = ['A', 'B', 'X', 'Y', 'LB', 'RB', 'LT', 'RT', 'Select', 'Start', 'L3', 'R3', 'Arriba', 'Abajo', 'Izquierda', 'Derecha', 'Home'];
export const PAD_TYPES = ['Xbox', 'PlayStation', 'Nintendo', 'Genérico'];
const PRESSED = 0.5;
const RAMP_SECONDS = 0.5;
const FLICK_SECONDS = 0.15;
const FLICK_REACH = 0.9;

export interface PadReading {
  id: string;
  axes: number[]; // LX, LY, RX, RY in −1…1 (down is positive)
  buttons: number[]; // standard layout, 0…1
  vibration: boolean;
}

export interface PadOptions {
  multi: boolean;
  max: number; // 1–4
  deadZone: number; // 0–0.6
}

export interface Stick {
  x: number;
  y: number;
  mag: number;
  ramp: number;
  outFor: number; // seconds out of the dead zone
  restAt: number; // seconds since the stick last rested inside the dead zone
  flick: '' | 'left' | 'right' | 'up' | 'down';
}

export interface Player {
  connected: boolean;
  id: string;
  held: boolean[];
  pressed: boolean[];
  released: boolean[];
  lt: number;
  rt: number;
  l: Stick;
  r: Stick;
  vibration: boolean;
}

export interface Rumble {
  player: number; // 1–4
  strong: number;
  weak: number;
  seconds: number; // 0 with `hold` stops
  hold: boolean; // until stopped
}

export interface PadsState {
  readings: Map<number, PadReading>; // by device index
  slots: (number | null)[]; // device index per player (several pads)
  lastIds: string[]; // the pad each slot had last
  seen: Set<string>;
  players: Player[];
  events: { conn: Set<number>; disc: Set<number>; reconn: Set<number> };
  rumbles: Rumble[];
  wasConnected: boolean; // one-pad mode: whether player 1 had a pad last frame
}

const stick = (): Stick => ({ x: 0, y: 0, mag: 0, ramp: 0, outFor: 0, restAt: 0, flick: '' });
const emptyPlayer = (): Player => ({
  connected: false, id: '', held: BUTTONS.map(() => false), pressed: BUTTONS.map(() => false), released: BUTTONS.map(() => false),
  lt: 0, rt: 0, l: stick(), r: stick(), vibration: false,
});

export function emptyPads(): PadsState {
  return {
    readings: new Map(), slots: [null, null, null, null], lastIds: ['', '', '', ''], seen: new Set(),
    players: [emptyPlayer(), emptyPlayer(), emptyPlayer(), emptyPlayer()],
    events: { conn: new Set(), disc: new Set(), reconn: new Set() }, rumbles: [], wasConnected: false,
  };
}

export function padOptions(project: { padMulti?: unknown; padMax?: unknown; padDz?: unknown }): PadOptions {
  const max = Math.round(Number(project.padMax));
  const dz = Number(project.padDz);
  return {
    multi: project.padMulti === true,
    max: Number.isFinite(max) ? Math.min(4, Math.max(1, max)) : 4,
    deadZone: (Number.isFinite(dz) ? Math.min(60, Math.max(0, dz)) : 15) / 100,
  };
}

export function padType(id: string): string {
  if (/xbox|xinput|045e/i.test(id)) return 'Xbox';
  if (/playstation|dualshock|dualsense|054c|sony/i.test(id)) return 'PlayStation';
  if (/nintendo|switch|joy-?con|057e/i.test(id)) return 'Nintendo';
  return 'Genérico';
}

const clampUnit = (v: unknown): number => {
  const n = Number(v);
  return Number.isFinite(n) ? Math.min(1, Math.max(-1, n)) : 0;
};

// One device's reading; null when it is gone. Bad numbers read as rest.
export function setReading(st: PadsState, index: number, reading: PadReading | null): void {
  if (!reading) {
    st.readings.delete(index);
    return;
  }
  st.readings.set(index, {
    id: String(reading.id ?? ''),
    axes: [0, 1, 2, 3].map((k) => clampUnit(reading.axes?.[k])),
    buttons: BUTTONS.map((_, k) => Math.min(1, Math.max(0, Number(reading.buttons?.[k]) || 0))),
    vibration: !!reading.vibration,
  });
}

function assignSlots(st: PadsState, opt: PadOptions): void {
  for (let p = 0; p < 4; p++) {
    const dev = st.slots[p];
    if (dev !== null && (!st.readings.has(dev) || p >= opt.max)) {
      st.slots[p] = null;
      st.events.disc.add(p + 1);
    }
  }
  const placed = new Set(st.slots.filter((d): d is number => d !== null));
  for (const [dev, r] of [...st.readings].sort((a, b) => a[0] - b[0])) {
    if (placed.has(dev)) continue;
    let p = st.slots.findIndex((d, k) => d === null && k < opt.max && st.lastIds[k] === r.id && r.id !== '');
    const back = p >= 0;
    if (!back) p = st.slots.findIndex((d, k) => d === null && k < opt.max);
    if (p < 0) continue; // every player slot is taken
    st.slots[p] = dev;
    st.lastIds[p] = r.id;
    placed.add(dev);
    (back ? st.events.reconn : st.events.conn).add(p + 1);
  }
}

// The radial dead zone: inside it the stick rests; outside, the rest of the travel is rescaled to 0…1.
function deadZoned(x: number, y: number, dz: number): { x: number; y: number; mag: number } {
  const m = Math.hypot(x, y);
  if (m <= dz || m === 0) return { x: 0, y: 0, mag: 0 };
  const mag = Math.min(1, (m - dz) / (1 - dz));
  return { x: (x / m) * mag, y: (y / m) * mag, mag };
}

export function direction(x: number, y: number): Stick['flick'] {
  if (x === 0 && y === 0) return '';
  if (Math.abs(x) >= Math.abs(y)) return x < 0 ? 'left' : 'right';
  return y < 0 ? 'up' : 'down';
}

function moveStick(s: Stick, x: number, y: number, dz: number, dt: number): void {
  const v = deadZoned(x, y, dz);
  s.flick = '';
  if (v.mag > 0) {
    s.outFor += dt;
    if (v.mag >= FLICK_REACH && s.restAt <= FLICK_SECONDS && s.mag < FLICK_REACH) s.flick = direction(v.x, v.y);
    s.restAt += dt;
  } else {
    s.outFor = 0;
    s.restAt = 0;
  }
  s.ramp = Math.min(1, s.outFor / RAMP_SECONDS);
  s.x = v.x;
  s.y = v.y;
  s.mag = v.mag;
}

// The combined reading of a set of devices: buttons held on any, the strongest stick of each side.
function combine(readings: PadReading[]): PadReading | null {
  if (!readings.length) return null;
  const out: PadReading = { id: readings[0].id, axes: [0, 0, 0, 0], buttons: BUTTONS.map(() => 0), vibration: false };
  for (const r of readings) {
    for (let k = 0; k < BUTTONS.length; k++) out.buttons[k] = Math.max(out.buttons[k], r.buttons[k]);
    for (const side of [0, 2]) {
      if (Math.hypot(r.axes[side], r.axes[side + 1]) > Math.hypot(out.axes[side], out.axes[side + 1])) {
        out.axes[side] = r.axes[side];
        out.axes[side + 1] = r.axes[side + 1];
      }
    }
    out.vibration ||= r.vibration;
  }
  return out;
}

function updatePlayer(pl: Player, r: PadReading | null, opt: PadOptions, dt: number): void {
  pl.connected = !!r;
  pl.id = r?.id ?? '';
  pl.vibration = !!r?.vibration;
  for (let k = 0; k < BUTTONS.length; k++) {
    const now = !!r && r.buttons[k] >= PRESSED;
    pl.pressed[k] = now && !pl.held[k];
    pl.released[k] = !now && pl.held[k];
    pl.held[k] = now;
  }
  pl.lt = r ? r.buttons[6] : 0;
  pl.rt = r ? r.buttons[7] : 0;
  moveStick(pl.l, r ? r.axes[0] : 0, r ? r.axes[1] : 0, opt.deadZone, dt);
  moveStick(pl.r, r ? r.axes[2] : 0, r ? r.axes[3] : 0, opt.deadZone, dt);
}

// Once per frame, before the events.
export function stepPads(st: PadsState, opt: PadOptions, dt: number): void {
  st.events.conn.clear();
  st.events.disc.clear();
  st.events.reconn.clear();
  if (opt.multi) {
    assignSlots(st, opt);
    for (let p = 0; p < 4; p++) {
      const dev = st.slots[p];
      updatePlayer(st.players[p], dev === null ? null : st.readings.get(dev) ?? null, opt, dt);
    }
  } else {
    const all = [...st.readings.values()];
    const fresh = all.filter((r) => !st.seen.has(r.id));
    if (all.length && !st.wasConnected) (fresh.length === all.length ? st.events.conn : st.events.reconn).add(1);
    if (!all.length && st.wasConnected) st.events.disc.add(1);
    st.wasConnected = all.length > 0;
    updatePlayer(st.players[0], combine(all), opt, dt);
    for (let p = 1; p < 4; p++) updatePlayer(st.players[p], null, opt, dt);
  }
  for (const r of st.readings.values()) st.seen.add(r.id);
}

export function playerCount(st: PadsState): number {
  return st.players.filter((p) => p.connected).length;
}

// The players a condition or action means: 0 = any connected player.
export function playersOf(st: PadsState, which: number): Player[] {
  if (which >= 1 && which <= 4) return [st.players[which - 1]];
  return st.players.filter((p) => p.connected);
}

// The values of `Pad`…`Pad4`.
export function padValue(st: PadsState, player: number, key: string): number {
  const pl = st.players[player - 1];
  if (key === 'Players') return playerCount(st);
  if (!pl || !pl.connected) return 0;
  const angle = (s: Stick) => (s.mag === 0 ? 0 : (Math.atan2(s.y, s.x) * 180) / Math.PI);
  switch (key) {
    case 'LX': return pl.l.x;
    case 'LY': return pl.l.y;
    case 'RX': return pl.r.x;
    case 'RY': return pl.r.y;
    case 'LT': return pl.lt;
    case 'RT': return pl.rt;
    case 'LMag': return pl.l.mag;
    case 'RMag': return pl.r.mag;
    case 'LAngle': return angle(pl.l);
    case 'RAngle': return angle(pl.r);
    case 'LRamp': return pl.l.ramp;
    case 'RRamp': return pl.r.ramp;
    case 'Connected': return 1;
  }
  return 0;
}
