// Game pads: up to four players read from the Gamepad API (the player feeds the readings each
// frame), their buttons, sticks and triggers as conditions and as `Pad`…`Pad4` values, and rumble.
import type { EngineModule, Json, RunState } from '../../runtime';
import { defs } from './defs';
import { BUTTONS, padOptions, padValue, setReading, stepPads, type PadReading, type Rumble } from './devices';
import { padsOf } from './state';

const PLAYER_OF = { Pad: 1, Pad2: 2, Pad3: 3, Pad4: 4 } as const;
const value = (player: number) => (rs: RunState, key: string): number => padValue(padsOf(rs), player, key);

// The page's readings of this frame, by device index (the Gamepad API's `index`); devices not
// listed are gone.
export function feedPads(rs: RunState, readings: ReadonlyMap<number, PadReading>): void {
  const st = padsOf(rs);
  for (const index of [...st.readings.keys()]) if (!readings.has(index)) setReading(st, index, null);
  for (const [index, r] of readings) setReading(st, index, r);
}

// Rumble requests made since the last call, for the page to play.
export function takeRumbles(rs: RunState): Rumble[] {
  const st = padsOf(rs);
  return st.rumbles.splice(0, st.rumbles.length);
}

// The devices (Gamepad API indexes) that play a player's rumble: its own pad with several
// players, every connected pad with one.
export function devicesOf(rs: RunState, player: number): number[] {
  const st = padsOf(rs);
  if (!padOptions(rs.game.project).multi) return [...st.readings.keys()];
  const dev = st.slots[player - 1];
  return dev === null || dev === undefined ? [] : [dev];
}

// A scripted step: `{"pad": {"index": 0, "down": ["A"], "lx": 1}}` (or a list of them). `down`
// replaces the held buttons, missing axes keep their value, `"gone": true` disconnects.
function scripted(rs: RunState, entry: Json): void {
  if (!entry || typeof entry !== 'object') return;
  const st = padsOf(rs);
  const index = Math.max(0, Math.round(Number(entry.index ?? 0)) || 0);
  if (entry.gone) return setReading(st, index, null);
  const old = st.readings.get(index);
  const axes = old ? [...old.axes] : [0, 0, 0, 0];
  ['lx', 'ly', 'rx', 'ry'].forEach((k, i) => {
    if (entry[k] !== undefined) axes[i] = Number(entry[k]);
  });
  let buttons = old ? [...old.buttons] : BUTTONS.map(() => 0);
  if (Array.isArray(entry.down)) buttons = BUTTONS.map((b) => (entry.down.includes(b) ? 1 : 0));
  if (entry.lt !== undefined) buttons[6] = Number(entry.lt);
  if (entry.rt !== undefined) buttons[7] = Number(entry.rt);
  setReading(st, index, { id: String(entry.id ?? old?.id ?? 'Xbox 360 Controller (STANDARD GAMEPAD)'), axes, buttons, vibration: entry.vibration !== false });
}

// What interface screens (menus, dialogues) read from the pads this tick, any connected player:
// the D-pad or a flick of the left stick moves, A confirms, B goes back.
export interface PadNavigation {
  up: boolean;
  down: boolean;
  left: boolean;
  right: boolean;
  confirm: boolean;
  back: boolean;
  confirmHeld: boolean;
}

export function padNavigation(rs: RunState): PadNavigation {
  const nav: PadNavigation = { up: false, down: false, left: false, right: false, confirm: false, back: false, confirmHeld: false };
  for (const pl of padsOf(rs).players) {
    if (!pl.connected) continue;
    const at = (name: string) => pl.pressed[BUTTONS.indexOf(name)];
    nav.up ||= at('Arriba') || pl.l.flick === 'up';
    nav.down ||= at('Abajo') || pl.l.flick === 'down';
    nav.left ||= at('Izquierda') || pl.l.flick === 'left';
    nav.right ||= at('Derecha') || pl.l.flick === 'right';
    nav.confirm ||= at('A');
    nav.back ||= at('B');
    nav.confirmHeld ||= pl.held[BUTTONS.indexOf('A')];
  }
  return nav;
}

export const padsModule: EngineModule = {
  id: 'pads',
  conditions: defs.conditions,
  actions: defs.actions,
  // Before the events and also while paused, so that pause menus can be driven by a pad.
  systems: [{ phase: 'advance', whilePaused: true, run: (rs, dt) => stepPads(padsOf(rs), padOptions(rs.game.project), dt) }],
  values: Object.fromEntries(Object.entries(PLAYER_OF).map(([obj, p]) => [obj, value(p)])),
  input: (rs, step) => {
    for (const entry of Array.isArray(step.pad) ? step.pad : step.pad ? [step.pad] : []) scripted(rs, entry);
  },
};

export { BUTTONS, type PadReading, type Rumble } from './devices';
