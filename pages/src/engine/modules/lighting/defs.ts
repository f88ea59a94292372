// "Luces y sombras": switching and configuring lights and shadow casters, the layout's darkness
// (level, colour, fade) and the two conditions about lights.
import { readParams } from '../../behaviours';
import { Definitions, field, filter, forEachPicked, num, P, textField, type CItem, type Inst, type Json, type Sol, type World } from '../../runtime';
import { LIGHT } from './behaviours';
import { darknessAt, hexToRgb, startFade } from './darkness';
import { darknessOf, settingsOf } from './frame';
import { activeLights, inCone, lightBehaviour } from './lights';
import { gatherBlockers, type TileRects } from './occluders';
import { ensureSettings, isColour } from './settings';
import { blocked, nearOccluders, outlineEdges } from './shadows';

const cat = 'Luces y sombras';
const ic = '💡';
const SWITCH = ['Activar', 'Desactivar', 'Alternar'];

function behaviourOf(inst: Inst, key: string): Json | null {
  if (!Array.isArray(inst.bhv)) return null;
  for (const b of inst.bhv as Json[]) if (b && b.t === key) return b;
  return null;
}

// 0 on, 1 off, 2 toggle (the order of SWITCH).
function switched(choice: Json, now: boolean): boolean {
  const c = Number(choice);
  return c === 2 ? !now : c !== 1;
}

function setParam(b: Json, key: string, value: number | string): void {
  (b.p && typeof b.p === 'object' ? b.p : (b.p = {}))[key] = value;
}

// An optional numeric field: empty (or not a number) leaves the value as it is.
function optional(w: World, it: CItem, sol: Sol, inst: Inst, key: string): number | null {
  const raw = it.p[key];
  if (raw === undefined || raw === null || String(raw).trim() === '') return null;
  const v = Number(field(w, it, key, sol, inst));
  return Number.isFinite(v) ? v : null;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function lightingDefs(tileRects?: TileRects): Definitions {
  const defs = new Definitions();

  defs.action({ id: 'lightSw', s: 'obj', bh: 'light', l: 'Encender / apagar luz', ic, cat,
    ps: [P.sel('on', 'Luz', ['Apagar', 'Encender', 'Alternar'], 1)] }, (w, it, sol) => forEachPicked(w, it, sol, (inst) => {
    const b = behaviourOf(inst, 'light');
    if (!b) return;
    const c = Number(it.p.on ?? 1);
    const now = Number(b.p?.on ?? 1) !== 0;
    setParam(b, 'on', (c === 2 ? !now : c !== 0) ? 1 : 0);
  }));

  defs.action({ id: 'lightSet', s: 'obj', bh: 'light', l: 'Configurar luz (deja vacío lo que no cambies)', ic, cat,
    ps: [P.expr('radius', 'Radio (px)'), P.expr('inten', 'Intensidad %'), P.expr('color', 'Color (#rrggbb)'),
      P.expr('flick', 'Parpadeo % (0-100)'), P.expr('cone', 'Cono (1-360°)'), P.expr('dir', 'Dirección (°)')] }, (w, it, sol) => forEachPicked(w, it, sol, (inst) => {
    const b = behaviourOf(inst, 'light');
    if (!b) return;
    const limits: [string, number, number][] = [['radius', 1, Infinity], ['inten', 0, Infinity], ['flick', 0, 100], ['cone', 1, 360], ['dir', -Infinity, Infinity]];
    for (const [k, lo, hi] of limits) {
      const v = optional(w, it, sol, inst, k);
      if (v !== null) setParam(b, k, clamp(v, lo, hi));
    }
    const raw = it.p.color;
    if (raw !== undefined && raw !== null && String(raw).trim() !== '') {
      const c = String(textField(w, it, 'color', sol, inst) ?? '').trim();
      if (isColour(c)) setParam(b, 'color', c.toLowerCase());
    }
  }));

  defs.action({ id: 'shadowSw', s: 'obj', bh: 'shadowc', l: 'Activar / desactivar Shadow Caster', ic: '🌑', cat,
    ps: [P.sel('on', 'Shadow Caster', SWITCH, 0)] }, (w, it, sol) => forEachPicked(w, it, sol, (inst) => {
    const b = behaviourOf(inst, 'shadowc');
    if (b) b.on = switched(it.p.on, b.on !== false);
  }));

  defs.action({ id: 'luxLevel', s: 'sys', l: 'Oscuridad del ambiente (nivel y fundido)', ic: '🌒', cat,
    ps: [P.expr('lvl', 'Oscuridad (0-100)', '70'), P.expr('sec', 'Segundos del fundido', '0'), P.expr('color', 'Color (vacío = sin cambiar)')] }, (w, it, sol) => {
    const rs = w.rs;
    const s = ensureSettings(rs.layout as { light?: unknown });
    const d = darknessOf(rs);
    const now = darknessAt(d, s.lvl, s.amb, rs.clock.time);
    s.on = 1;
    const lvl = num(w, it, 'lvl', sol, null, 70);
    const sec = num(w, it, 'sec', sol, null, 0);
    const raw = it.p.color;
    const c = raw === undefined || raw === null || String(raw).trim() === '' ? '' : String(textField(w, it, 'color', sol) ?? '').trim();
    startFade(d, now, Number.isFinite(lvl) ? lvl : now.lvl, isColour(c) ? hexToRgb(c) : null, Number.isFinite(sec) ? sec : 0, rs.clock.time);
  });

  defs.action({ id: 'luxOn', s: 'sys', l: 'Activar / desactivar iluminación del layout', ic: '🌓', cat,
    ps: [P.sel('on', 'Iluminación', SWITCH, 0)] }, (w, it) => {
    const layout = w.rs.layout as { light?: unknown };
    const s = settingsOf(w.rs);
    const on = switched(it.p.on, !!s?.on);
    if (!on && !s) return;
    ensureSettings(layout).on = on ? 1 : 0;
  });

  defs.condition({ id: 'lightIsOn', s: 'obj', bh: 'light', l: 'La luz está encendida', ic, cat }, (w, it, sol) =>
    filter(w, it, sol, (inst) => {
      const b = lightBehaviour(inst);
      return !!b && readParams(LIGHT, b.p, {}).on !== 0;
    }));

  defs.condition({ id: 'inLight', s: 'obj', l: 'Está dentro de una luz', ic, cat, ps: [P.expr('min', 'Luz mínima %', '20')] }, (w, it, sol) => {
    const lights = activeLights(w.rs);
    const s = settingsOf(w.rs);
    const shadowsOn = !s || s.sh !== 0;
    const blockers = shadowsOn && lights.some((l) => l.shadow > 0) ? gatherBlockers(w.rs, tileRects) : null;
    const edges = new Map<object, ReturnType<typeof outlineEdges>>();
    const edgesOf = (l: (typeof lights)[number]) => {
      let e = edges.get(l);
      if (!e && blockers) {
        const all = l.shadow >= 2 ? [...blockers.casters, ...blockers.solids] : blockers.casters;
        edges.set(l, (e = outlineEdges(nearOccluders(all, l.x, l.y, l.r))));
      }
      return e ?? [];
    };
    return filter(w, it, sol, (inst) => {
      const min = num(w, it, 'min', sol, inst, 20) / 100;
      const x = Number(inst.x), y = Number(inst.y);
      return lights.some((l) => {
        if (l.inst === inst) return false;
        const d = Math.hypot(x - l.x, y - l.y);
        if (!(d <= l.r) || !inCone(l, x, y)) return false;
        if ((1 - d / l.r) * l.k < min) return false;
        return !(l.shadow > 0 && blockers && blocked(l.x, l.y, x, y, edgesOf(l)));
      });
    });
  });

  return defs;
}
