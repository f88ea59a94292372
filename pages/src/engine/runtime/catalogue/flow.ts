// Time and chance, groups, user functions, pause, layout changes, logging.
import { callUserFunction } from '../events';
import { interpolate } from '../expr';
import { Definitions, slot, slotOf, type EngineModule } from '../module';
import { ctxOf, field, idParam, num, text } from '../picking';
import { convertTyped, hudMessage, layoutById } from '../state';
import type { CItem, Json, Sol } from '../types';
import type { World } from '../types';
import { P, globalName, truthyParam } from './common';

const defs = new Definitions();

const TIME = 'Tiempo y azar';
const EPS = 1e-7; // the clock is a sum of float steps; compare with a little slack

// ---- timers kept per compiled condition and run ------------------------------------------------
defs.condition({ id: 'tick', s: 'sys', l: 'Cada tick', ic: '⏱', cat: TIME }, () => true);

defs.condition({ id: 'every', s: 'sys', l: 'Cada X segundos', ic: '⏱', ps: [P.expr('sec', 'Segundos', '1')], cat: TIME }, (w, it, sol) => {
  const now = w.time;
  const interval = Math.max(0.001, num(w, it, 'sec', sol, null, 1));
  if (it.st.next === undefined) {
    it.st.next = now + interval;
    return false;
  }
  if (now + EPS < it.st.next) return false;
  it.st.next += interval;
  if (it.st.next <= now + EPS) it.st.next = now + interval;
  return true;
});

defs.condition({ id: 'everyR', s: 'sys', l: 'Cada X–Y segundos', ic: '⏱', ps: [P.expr('min', 'Mínimo', '1'), P.expr('max', 'Máximo', '3')], cat: TIME }, (w, it, sol) => {
  const now = w.time;
  const draw = () => {
    const lo = num(w, it, 'min', sol, null, 1), hi = num(w, it, 'max', sol, null, 3);
    return now + Math.max(0.001, lo + w.random() * (hi - lo));
  };
  if (it.st.next === undefined) {
    it.st.next = draw();
    return false;
  }
  if (now + EPS < it.st.next) return false;
  it.st.next = draw();
  return true;
});

defs.condition({ id: 'after', s: 'sys', l: 'Pasados X segundos', ic: '⏱', ps: [P.expr('sec', 'Segundos', '1')], cat: TIME }, (w, it, sol) => {
  if (it.st.done) return false;
  if (w.time + EPS < num(w, it, 'sec', sol, null, 1)) return false;
  it.st.done = true;
  return true;
});

defs.condition({ id: 'chance', s: 'sys', l: 'Con probabilidad', ic: '🎲', ps: [P.expr('pct', 'Porcentaje', '50')], cat: TIME }, (w, it, sol) =>
  w.random() * 100 < num(w, it, 'pct', sol, null, 50));

defs.condition({ id: 'chancePS', s: 'sys', l: 'Con probabilidad por segundo', ic: '🎲', ps: [P.expr('pct', 'Porcentaje por segundo', '50')], cat: TIME }, (w, it, sol) => {
  const p = Math.min(1, Math.max(0, num(w, it, 'pct', sol, null, 50) / 100));
  const dt = w.dt === 0 ? 1 / 60 : w.dt;
  return w.random() < 1 - Math.pow(1 - p, dt);
});

// Waits are handled by the event runner (they end the body); these entries give them a label.
defs.action({ id: 'wait', s: 'sys', l: 'Esperar', ic: '⏳', ps: [P.expr('sec', 'Segundos', '1')], cat: TIME }, () => undefined);
defs.action({ id: 'waitR', s: 'sys', l: 'Esperar X–Y segundos', ic: '⏳', ps: [P.expr('min', 'Mínimo', '1'), P.expr('max', 'Máximo', '2')], cat: TIME }, () => undefined);

// ---- groups ------------------------------------------------------------------------------------
const grp = { k: 'grp', t: 'grp', l: 'Grupo' };
function groupId(w: World, it: CItem): number {
  const id = idParam(it, 'grp');
  if (id == null || !w.groups.has(id)) throw new Error('el grupo ya no existe');
  return id;
}
defs.action({ id: 'grpOn', s: 'sys', l: 'Activar grupo', ic: '📂', ps: [grp], cat: 'General' }, (w, it) => void w.groups.set(groupId(w, it), true));
defs.action({ id: 'grpOff', s: 'sys', l: 'Desactivar grupo', ic: '📁', ps: [grp], cat: 'General' }, (w, it) => void w.groups.set(groupId(w, it), false));
defs.action({ id: 'grpToggle', s: 'sys', l: 'Alternar grupo', ic: '📂', ps: [grp], cat: 'General' }, (w, it) => {
  const id = groupId(w, it);
  w.groups.set(id, !w.groups.get(id));
});
defs.condition({ id: 'grpActive', s: 'sys', l: 'El grupo está activo', ic: '📂', ps: [grp], cat: 'General' }, (w, it) => w.groups.get(groupId(w, it)) === true);
defs.condition({ id: 'grpInactive', s: 'sys', l: 'El grupo está inactivo', ic: '📁', ps: [grp], cat: 'General' }, (w, it) => w.groups.get(groupId(w, it)) === false);

// ---- user functions ----------------------------------------------------------------------------
defs.action({ id: 'callFn', s: 'sys', l: 'Llamar función', ic: 'ƒ', ps: [{ k: 'fn', t: 'fn', l: 'Función' }, { k: 'ret', t: 'varn', l: 'Guardar el resultado en' }], cat: 'General' },
  (w, it, sol) => {
    const fid = idParam(it, 'fn');
    const fn = fid != null ? w.fnsById.get(fid) : undefined;
    if (!fn) throw new Error('La función ya no existe, está deshabilitada o su event sheet no está incluida');
    const values = fn.ev.params.map((_p: Json, i: number) => it.p['a' + i]);
    const ret = callUserFunction(w, fn, { values, evaluated: false, callerSol: sol, ctx: ctxOf(w, sol) });
    const name = globalName(w, it.p.ret);
    if (name) w.rs.globals.set(name, convertTyped(w.rs.globalTypes.get(name) ?? 'number', ret));
  });
defs.action({ id: 'fnRet', s: 'sys', l: 'Retornar valor', ic: '↩', ps: [P.expr('value', 'Valor', '0'), P.chk('stop', 'Salir de la función', 1)], cat: 'General' },
  (w, it, sol) => {
    const f = w.frame;
    if (!f) throw new Error('«Retornar valor» solo se puede usar dentro de una función');
    const v = field(w, it, 'value', sol);
    f.ret = f.fn.ev.ret === 'text' ? String(v ?? '') : (convertTyped('number', v) as number);
    if (truthyParam(it.p.stop, true)) f.returned = true;
  });
defs.action({ id: 'fnExit', s: 'sys', l: 'Salir de la función', ic: '⏏', cat: 'General' }, (w) => {
  if (!w.frame) throw new Error('«Salir de la función» solo se puede usar dentro de una función');
  w.frame.returned = true;
});

// ---- pause -------------------------------------------------------------------------------------
const PAUSE = 'Pausa';
// What the audio does while paused: keep playing, duck to a level or mute, with a fade, optionally
// leaving one track alone. The request is kept on the run state for the audio module.
const AUDIO_MODES = ['keep', 'duck', 'mute'] as const;
const pausePs = [
  P.sel('audio', 'Audio durante la pausa', ['Seguir sonando', 'Bajar el volumen', 'Silenciar'], 1),
  P.expr('duck', 'Volumen al bajar (%)', '30'),
  P.expr('fade', 'Fundido (segundos)', '0.3'),
  { k: 'trk', t: 'trk', l: 'Excepto la pista', zero: true },
];
function requestPause(w: World, it: CItem, sol: Sol, on: boolean): void {
  w.rs.pauseReq = on;
  if (!on) return;
  const mode = AUDIO_MODES[idParam(it, 'audio') ?? 1] ?? 'duck';
  const except = idParam(it, 'trk');
  w.rs.pauseAudio = {
    mode,
    duck: Math.min(100, Math.max(0, num(w, it, 'duck', sol, null, 30))),
    fade: Math.max(0, num(w, it, 'fade', sol, null, 0.3)),
    except: except || null,
  };
}
defs.action({ id: 'pause', s: 'sys', l: 'Pausar', ic: '⏸', ps: pausePs, cat: PAUSE }, (w, it, sol) => requestPause(w, it, sol, true));
defs.action({ id: 'resume', s: 'sys', l: 'Reanudar', ic: '▶', cat: PAUSE }, (w) => void (w.rs.pauseReq = false));
defs.action({ id: 'togglePause', s: 'sys', l: 'Alternar pausa', ic: '⏯', ps: pausePs, cat: PAUSE }, (w, it, sol) =>
  requestPause(w, it, sol, !(w.rs.pauseReq ?? w.rs.paused)));
defs.condition({ id: 'isPaused', s: 'sys', l: 'Está en pausa', ic: '⏸', cat: PAUSE }, (w) => w.rs.paused);
defs.condition({ id: 'notPaused', s: 'sys', l: 'No está en pausa', ic: '▶', cat: PAUSE }, (w) => !w.rs.paused);
defs.condition({ id: 'onPause', s: 'sys', l: 'Al pausar', ic: '⏸', cat: PAUSE }, (w) => w.rs.pauseChanged === 'pause');
defs.condition({ id: 'onResume', s: 'sys', l: 'Al reanudar', ic: '▶', cat: PAUSE }, (w) => w.rs.pauseChanged === 'resume');

// ---- layouts and log ---------------------------------------------------------------------------
defs.action({ id: 'goto', s: 'sys', l: 'Ir a layout', ic: '🚪', ps: [{ k: 'layout', t: 'layout', l: 'Layout' }], cat: 'General' }, (w, it) => {
  const id = idParam(it, 'layout');
  if (id == null || !layoutById(w.rs.game.project, id)) throw new Error('el layout ya no existe');
  w.rs.pendingLayout = { id, keep: true };
});
defs.action({ id: 'restart', s: 'sys', l: 'Reiniciar layout', ic: '⟲', ps: [P.chk('keep', 'Conservar variables', 0)], cat: 'General' }, (w, it) => {
  w.rs.pendingLayout = { id: w.rs.layout.id, keep: truthyParam(it.p.keep) };
});

const LOG_GAP_MS = 1500;
defs.action({ id: 'log', s: 'sys', l: 'Mostrar mensaje', ic: '💬', ps: [P.expr('text', 'Texto', '')], cat: 'General' }, (w, it: CItem, sol: Sol) => {
  const msg = interpolate(text(w, it, 'text', sol), w);
  const game = w.rs.game;
  const last = w.rs.logTimes.get(msg);
  if (last !== undefined && game.nowMs - last < LOG_GAP_MS) return;
  w.rs.logTimes.set(msg, game.nowMs);
  hudMessage(game, msg);
});

// ---- named timers ------------------------------------------------------------------------------
// Kept per run state: started with a duration, "done" on the first tick the clock passes it.
type Timer = { end: number; running: boolean };
const TIMERS = slot(() => new Map<string, Timer>());
const timers = (w: World): Map<string, Timer> => slotOf(w.rs, TIMERS);
const timerName = (w: World, it: CItem, sol: Sol) => text(w, it, 'name', sol, null, 'timer') || 'timer';
const NAME = P.expr('name', 'Nombre', 'timer');

defs.action({ id: 'startTimer', s: 'sys', l: 'Iniciar temporizador', ic: '⏲', ps: [NAME, P.expr('sec', 'Segundos', '1')], cat: TIME }, (w, it, sol) => {
  timers(w).set(timerName(w, it, sol), { end: w.time + Math.max(0, num(w, it, 'sec', sol, null, 1)), running: true });
});
defs.action({ id: 'stopTimer', s: 'sys', l: 'Detener temporizador', ic: '⏲', ps: [NAME], cat: TIME }, (w, it, sol) => {
  timers(w).delete(timerName(w, it, sol));
});
defs.condition({ id: 'timerRun', s: 'sys', l: 'El temporizador está en marcha', ic: '⏲', ps: [NAME], cat: TIME }, (w, it, sol) => {
  const t = timers(w).get(timerName(w, it, sol));
  return !!t && t.running && w.time + EPS < t.end;
});
defs.condition({ id: 'timerDone', s: 'sys', l: 'Al terminar el temporizador', ic: '⏲', ps: [NAME], cat: TIME }, (w, it, sol) => {
  const t = timers(w).get(timerName(w, it, sol));
  if (!t || !t.running || w.time + EPS < t.end) return false;
  t.running = false;
  return true;
});

export const flowModule: EngineModule = { id: 'core.flow', conditions: defs.conditions, actions: defs.actions };
