// The game-pad conditions and actions. "Jugador" 0 means any connected player; with one pad
// (the project's default) every pad drives player 1.
import { compare, Definitions, num, P, textField, type CItem, type Json, type Sol, type World } from '../../runtime';
import { BUTTONS, direction, PAD_TYPES, padType, playerCount, playersOf, type Player, type Stick } from './devices';
import { padsOf } from './state';

export const defs = new Definitions();
const cat = 'Entrada';
const ic = '🎮';

const PLAYER = P.sel('player', 'Jugador', ['Cualquiera', '1', '2', '3', '4'], 1);
const BUTTON = P.sel('btn', 'Botón', BUTTONS);
const STICK = P.sel('stick', 'Palanca', ['Izquierda', 'Derecha']);
const DIRS = ['Cualquiera', 'Izquierda', 'Derecha', 'Arriba', 'Abajo'];
const DIR = P.sel('dir', 'Dirección', DIRS);
const DIR_KEYS = ['', 'left', 'right', 'up', 'down'];

const index = (v: Json, size: number, dflt = 0): number => {
  const n = Math.round(Number(v));
  return Number.isFinite(n) && n >= 0 && n < size ? n : dflt;
};
const playersFor = (w: World, it: CItem): Player[] => playersOf(padsOf(w.rs), index(it.p.player ?? 1, 5, 1));
const anyPlayer = (w: World, it: CItem, test: (p: Player) => boolean): boolean => playersFor(w, it).some((p) => p.connected && test(p));
const stickOf = (p: Player, it: CItem): Stick => (index(it.p.stick, 2) === 1 ? p.r : p.l);
const button = (it: CItem): number => index(it.p.btn, BUTTONS.length);

function pointsTo(s: Stick, dir: number): boolean {
  if (s.mag === 0) return false;
  return dir === 0 || direction(s.x, s.y) === DIR_KEYS[dir];
}

const eventFor = (kind: 'conn' | 'disc' | 'reconn') => (w: World, it: CItem): boolean => {
  const which = index(it.p.player ?? 1, 5, 1);
  const set = padsOf(w.rs).events[kind];
  return which === 0 ? set.size > 0 : set.has(which);
};

defs.condition({ id: 'padDown', s: 'sys', l: 'Botón del mando mantenido', ic, cat, ps: [BUTTON, PLAYER] }, (w, it) => anyPlayer(w, it, (p) => p.held[button(it)]));
defs.condition({ id: 'padHit', s: 'sys', l: 'Botón del mando pulsado', ic, cat, ps: [BUTTON, PLAYER] }, (w, it) => anyPlayer(w, it, (p) => p.pressed[button(it)]));
defs.condition({ id: 'padUp', s: 'sys', l: 'Botón del mando soltado', ic, cat, ps: [BUTTON, PLAYER] }, (w, it) => anyPlayer(w, it, (p) => p.released[button(it)]));
defs.condition({ id: 'padAny', s: 'sys', l: 'Cualquier botón del mando pulsado', ic, cat, ps: [PLAYER] }, (w, it) => anyPlayer(w, it, (p) => p.pressed.some(Boolean)));
defs.condition({ id: 'padConn', s: 'sys', l: 'Al conectar un mando', ic, cat, ps: [PLAYER] }, eventFor('conn'));
defs.condition({ id: 'padDisc', s: 'sys', l: 'Al desconectar un mando', ic, cat, ps: [PLAYER] }, eventFor('disc'));
defs.condition({ id: 'padReconn', s: 'sys', l: 'Al reconectar un mando', ic, cat, ps: [PLAYER] }, eventFor('reconn'));
defs.condition({ id: 'padOn', s: 'sys', l: 'Mando conectado', ic, cat, ps: [PLAYER] }, (w, it) => anyPlayer(w, it, () => true));
defs.condition({ id: 'padCount', s: 'sys', l: 'Comparar número de mandos', ic, cat, ps: [P.op(), P.expr('value', 'Mandos', '1')] },
  (w, it, sol) => compare(playerCount(padsOf(w.rs)), it.p.op, num(w, it, 'value', sol)));
defs.condition({ id: 'padDev', s: 'sys', l: 'Nombre del mando contiene', ic, cat, ps: [P.expr('name', 'Texto', 'Xbox'), PLAYER] }, (w, it, sol) => {
  const want = String(textField(w, it, 'name', sol) ?? '').toLowerCase();
  return anyPlayer(w, it, (p) => p.id.toLowerCase().includes(want));
});
defs.condition({ id: 'padType', s: 'sys', l: 'Tipo de mando', ic, cat, ps: [P.sel('kind', 'Tipo', PAD_TYPES), PLAYER] },
  (w, it) => anyPlayer(w, it, (p) => padType(p.id) === PAD_TYPES[index(it.p.kind, PAD_TYPES.length)]));
defs.condition({ id: 'padStick', s: 'sys', l: 'Palanca inclinada', ic, cat, ps: [STICK, DIR, PLAYER] },
  (w, it) => anyPlayer(w, it, (p) => pointsTo(stickOf(p, it), index(it.p.dir, DIRS.length))));
defs.condition({ id: 'padStickMag', s: 'sys', l: 'Comparar inclinación de la palanca (0–1)', ic, cat, ps: [STICK, P.op(), P.expr('value', 'Inclinación', '0.5'), PLAYER] },
  (w, it, sol) => anyPlayer(w, it, (p) => compare(stickOf(p, it).mag, it.p.op, num(w, it, 'value', sol))));
defs.condition({ id: 'padTrig', s: 'sys', l: 'Gatillo apretado', ic, cat, ps: [P.sel('trig', 'Gatillo', ['LT', 'RT']), P.expr('min', 'Desde (0–1)', '0.5'), PLAYER] },
  (w, it, sol) => {
    const min = num(w, it, 'min', sol, null, 0.5);
    return anyPlayer(w, it, (p) => {
      const v = index(it.p.trig, 2) === 1 ? p.rt : p.lt;
      return v > 0 && v >= min;
    });
  });
defs.condition({ id: 'padFlick', s: 'sys', l: 'Palanca sacudida (flick)', ic, cat, ps: [STICK, DIR, PLAYER] }, (w, it) => anyPlayer(w, it, (p) => {
  const s = stickOf(p, it);
  const dir = index(it.p.dir, DIRS.length);
  return s.flick !== '' && (dir === 0 || s.flick === DIR_KEYS[dir]);
}));
defs.condition({ id: 'padRamp', s: 'sys', l: 'Comparar rampa de la palanca (0–1)', ic, cat, ps: [STICK, P.op(), P.expr('value', 'Rampa', '1'), PLAYER] },
  (w, it, sol) => anyPlayer(w, it, (p) => compare(stickOf(p, it).ramp, it.p.op, num(w, it, 'value', sol))));
defs.condition({ id: 'padVib', s: 'sys', l: 'El mando puede vibrar', ic, cat, ps: [PLAYER] }, (w, it) => anyPlayer(w, it, (p) => p.vibration));

function rumble(w: World, it: CItem, sol: Sol, hold: boolean, stop = false): void {
  const st = padsOf(w.rs);
  const which = index(it.p.player ?? 1, 5, 1);
  const unit = (k: string, d: number) => Math.min(1, Math.max(0, num(w, it, k, sol, null, d) || 0));
  const strong = stop ? 0 : unit('strong', 1);
  const weak = stop ? 0 : unit('weak', 0.5);
  const seconds = stop || hold ? 0 : Math.min(10, Math.max(0, num(w, it, 'sec', sol, null, 0.3) || 0));
  for (let p = 1; p <= 4; p++) {
    if ((which === 0 || which === p) && st.players[p - 1].connected) st.rumbles.push({ player: p, strong, weak, seconds, hold: hold && !stop });
  }
}

const strengths = [P.expr('strong', 'Motor fuerte (0–1)', '1'), P.expr('weak', 'Motor suave (0–1)', '0.5')];
defs.action({ id: 'padRumble', s: 'sys', l: 'Vibrar el mando', ic, cat: 'General', ps: [...strengths, P.expr('sec', 'Segundos', '0.3'), PLAYER] }, (w, it, sol) => rumble(w, it, sol, false));
defs.action({ id: 'padRumbleOn', s: 'sys', l: 'Vibración continua del mando', ic, cat: 'General', ps: [...strengths, PLAYER] }, (w, it, sol) => rumble(w, it, sol, true));
defs.action({ id: 'padRumbleOff', s: 'sys', l: 'Detener la vibración del mando', ic, cat: 'General', ps: [PLAYER] }, (w, it, sol) => rumble(w, it, sol, true, true));

