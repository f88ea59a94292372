// Layout changes with a transition: the view fades to black (the game holds still meanwhile),
// the layout changes, and the new one fades in while it already plays.
import {
  Definitions, layoutById, num, P, slot, slotOf, type DrawSurface, type EngineModule, type Json, type RunState,
} from '../../runtime';

interface Fade {
  target: number;
  half: number; // seconds of each half
  t: number;
  phase: 'out' | 'in';
  color: string;
}

// Game-wide: the transition carries on into the new layout.
const fades = slot<{ fade: Fade | null }>(() => ({ fade: null }), 'game');
export const COLOURS = ['Negro', 'Blanco'] as const;

function layoutRef(rs: RunState, v: Json): number | null {
  const n = Number(v);
  if (v !== '' && v !== null && Number.isFinite(n) && layoutById(rs.game.project, n)) return n;
  const byName = (rs.game.project.layouts ?? []).find((l: Json) => l && String(l.name).toLowerCase() === String(v ?? '').trim().toLowerCase());
  return byName ? byName.id : null;
}

const defs = new Definitions();
defs.action({
  id: 'gotoT', s: 'sys', l: 'Ir a layout con transición', ic: '🚪', cat: 'General',
  help: 'Funde la pantalla a un color (el juego se detiene mientras), cambia de layout y vuelve a aparecer.',
  ps: [{ k: 'layout', t: 'layout', l: 'Layout' }, P.expr('sec', 'Segundos (total)', '0.6'), P.sel('color', 'Color', [...COLOURS], 0)],
}, (w, it, sol) => {
  const id = layoutRef(w.rs, it.p.layout);
  if (id === null) throw new Error('el layout ya no existe');
  const st = slotOf(w.rs, fades);
  if (st.fade?.phase === 'out') return; // one change at a time
  const sec = num(w, it, 'sec', sol, null, '0.6');
  const half = Number.isFinite(sec) && sec > 0 ? sec / 2 : 0;
  if (half === 0) {
    w.rs.pendingLayout = { id, keep: true };
    return;
  }
  st.fade = { target: id, half, t: 0, phase: 'out', color: Number(it.p.color) === 1 ? '#ffffff' : '#000000' };
});

function bend(rs: RunState, dtR: number): { dtR: number; frozen: boolean } {
  const st = slotOf(rs, fades);
  const f = st.fade;
  if (!f) return { dtR, frozen: false };
  f.t += dtR;
  if (f.phase === 'out') {
    if (f.t >= f.half - 1e-9) {
      rs.pendingLayout = { id: f.target, keep: true };
      f.phase = 'in';
      f.t = 0;
    }
    return { dtR, frozen: true };
  }
  if (f.t >= f.half - 1e-9) st.fade = null;
  return { dtR, frozen: false };
}

// 0 = nothing covers the view, 1 = fully covered.
export function coverOf(rs: RunState): number {
  const f = slotOf(rs, fades).fade;
  if (!f) return 0;
  const k = Math.min(1, f.t / f.half);
  return f.phase === 'out' ? k : 1 - k;
}

function draw(ctx: DrawSurface, rs: RunState): void {
  const a = coverOf(rs);
  if (a <= 0) return;
  ctx.globalAlpha = a;
  ctx.fillStyle = slotOf(rs, fades).fade?.color ?? '#000';
  ctx.fillRect(0, 0, 1920, 1080);
}

export const transitionsModule: EngineModule = {
  id: 'transitions',
  actions: defs.actions,
  frameTime: bend,
  overlay: draw,
};
