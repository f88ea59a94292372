// "Guardar y cargar": the slot actions queue requests that the frame loop serves after the
// events; the condition reads the storage at once.
import { Definitions, P, hudMessage, layoutById, slot, slotOf, textField, type CItem, type Game, type Json, type RunState, type Sol, type World } from '../../runtime';
import { discardMemory } from './persist';
import { applyState, captureState } from './record';
import { saveStorage, slotKey } from './storage';

export const defs = new Definitions();
const cat = 'Guardar y cargar';
const ic = '💾';

interface Request {
  kind: 'save' | 'load' | 'del';
  slot: string;
}

const QUEUE = slot<Request[]>(() => []);
// A record waiting for its layout to start (a load from another layout), for the whole game.
const PENDING = slot<{ st: Json; slot: string }>(() => ({ st: null, slot: '' }), 'game');

const MAX_SLOT = 40;

// The parameter's text, or its value when it starts with "=" (an expression); trimmed, at most
// 40 characters, "partida" when empty.
export function slotName(w: World, it: CItem, sol: Sol): string {
  const raw = it.p.slot;
  let s = String(raw ?? '');
  if (s.trim().startsWith('=')) {
    const v = textField(w, it, 'slot', sol);
    s = v == null ? '' : String(v);
  }
  s = s.trim().slice(0, MAX_SLOT).trim();
  return s || 'partida';
}

const SLOT = P.expr('slot', 'Nombre de la partida (ranura)', 'partida1');

const enqueue = (kind: Request['kind']) => (w: World, it: CItem, sol: Sol) => {
  slotOf(w.rs, QUEUE).push({ kind, slot: slotName(w, it, sol) });
};

defs.action({ id: 'saveGame', s: 'sys', l: 'Guardar partida', ic, cat, ps: [SLOT] }, enqueue('save'));
defs.action({ id: 'loadGame', s: 'sys', l: 'Cargar partida', ic: '📂', cat, ps: [SLOT] }, enqueue('load'));
defs.action({ id: 'delSave', s: 'sys', l: 'Borrar partida guardada', ic: '🗑', cat, ps: [SLOT] }, enqueue('del'));
defs.condition({ id: 'saveExists', s: 'sys', l: 'Existe una partida guardada', ic, cat, ps: [SLOT] }, (w, it, sol) =>
  saveStorage().get(slotKey(w.rs.game.project.pid, slotName(w, it, sol))) !== null);
defs.action({ id: 'persistClear', s: 'sys', l: 'Borrar memoria de objetos persistentes', ic, cat,
  ps: [{ k: 'scope', t: 'sel', l: 'Dónde', o: ['Este layout', 'Todos los layouts'], d: 0 }] }, (w, it) => {
  const v = it.p.scope;
  discardMemory(w.rs, v === 1 || v === '1' || v === 'all');
});

// Messages go to the game's message line (the player decides what a game page shows).
function say(game: Game, msg: string): void {
  hudMessage(game, msg);
}

function save(rs: RunState, name: string): void {
  const key = slotKey(rs.game.project.pid, name);
  let textValue: string;
  try {
    textValue = JSON.stringify(captureState(rs));
  } catch {
    say(rs.game, `⚠ La partida «${name}» no se pudo guardar`);
    return;
  }
  const onDisk = saveStorage().set(key, textValue);
  say(rs.game, `💾 Partida «${name}» guardada` + (onDisk ? '' : ' (solo en memoria: el navegador no permite guardar en disco)'));
}

function loaded(rs: RunState, name: string, skipped: number): void {
  say(rs.game, `📂 Partida «${name}» cargada` + (skipped ? ` (${skipped} objeto(s) ya no existen y se omitieron)` : ''));
}

// True when processing must stop (the state was applied or a layout change is on its way).
function load(rs: RunState, name: string): boolean {
  const raw = saveStorage().get(slotKey(rs.game.project.pid, name));
  if (raw === null) {
    say(rs.game, `⚠ No hay partida guardada «${name}»`);
    return false;
  }
  let st: Json;
  try {
    st = JSON.parse(raw);
  } catch {
    st = null;
  }
  if (!st || typeof st !== 'object' || Array.isArray(st)) {
    say(rs.game, `⚠ La partida «${name}» está dañada`);
    return false;
  }
  if (st.layout === rs.layout.id) {
    try {
      loaded(rs, name, applyState(rs, st));
    } catch {
      say(rs.game, `⚠ La partida «${name}» está dañada`);
    }
    return true;
  }
  if (!layoutById(rs.game.project, Number(st.layout))) {
    say(rs.game, `⚠ El layout de la partida «${name}» ya no existe`);
    return false;
  }
  Object.assign(slotOf(rs, PENDING), { st, slot: name });
  rs.pendingLayout = { id: Number(st.layout), keep: false };
  return true;
}

export function serveQueue(rs: RunState): void {
  const q = slotOf(rs, QUEUE);
  while (q.length) {
    const r = q.shift()!;
    if (r.kind === 'save') save(rs, r.slot);
    else if (r.kind === 'del') {
      saveStorage().remove(slotKey(rs.game.project.pid, r.slot));
      say(rs.game, `🗑 Partida «${r.slot}» borrada`);
    } else if (load(rs, r.slot)) {
      q.length = 0;
    }
  }
}

// A record waiting for this layout: applied once the layout has started.
export function applyPending(rs: RunState): void {
  const p = slotOf(rs, PENDING);
  const st = p.st;
  if (!st) return;
  p.st = null;
  if (st.layout !== rs.layout.id) return;
  try {
    loaded(rs, p.slot, applyState(rs, st));
  } catch {
    say(rs.game, `⚠ La partida «${p.slot}» está dañada`);
  }
}
