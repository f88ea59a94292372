// Position, size, rotation, visibility, text and animation of picked instances;
// creation and destruction; life-cycle and screen conditions.
import { Definitions, type EngineModule } from '../module';
import { field, filter, forEachPicked, idParam, num, numOf, pickOnly, text } from '../picking';
import { markDead } from '../life';
import { spawn } from '../spawn';
import { VIEW_H, VIEW_W } from '../state';
import type { CItem, Inst, Json, Sol } from '../types';
import type { World } from '../types';
import { P, truthyParam } from './common';

const defs = new Definitions();

const MOV = 'Movimiento';
const SIZE = 'Tamaño y rotación';
const VIS = 'Visibilidad';

// Another object's position, or one of its image points (in units of its size).
export function refPoint(w: World, it: CItem, sol: Sol, refKey = 'ref', ipKey = 'ip'): { x: number; y: number } | null {
  const ref = idParam(it, refKey);
  if (ref == null) return null;
  const other = w.picked(sol, 't' + ref)[0];
  if (!other) return null;
  const ip = idParam(it, ipKey);
  const pts: Json[] = Array.isArray(other.ips) ? other.ips : [];
  const pt = ip ? pts.find((p) => p && p.id === ip) : null;
  if (!pt) return { x: other.x, y: other.y };
  const lx = Number(pt.x) * other.w * (other.fx ? -1 : 1);
  const ly = Number(pt.y) * other.h * (other.fy ? -1 : 1);
  const a = ((Number(other.rot) || 0) * Math.PI) / 180;
  return { x: other.x + lx * Math.cos(a) - ly * Math.sin(a), y: other.y + lx * Math.sin(a) + ly * Math.cos(a) };
}

const each = (run: (w: World, it: CItem, sol: Sol, inst: Inst) => void) => (w: World, it: CItem, sol: Sol) =>
  forEachPicked(w, it, sol, (inst) => run(w, it, sol, inst));

// ---- movement ---------------------------------------------------------------------------------
// The most frequent per-instance actions fetch their field readers once per action.
defs.action({ id: 'move', s: 'obj', l: 'Mover (px/s)', ic: '➡', ps: [P.expr('vx', 'Velocidad X', '0'), P.expr('vy', 'Velocidad Y', '0')], cat: MOV },
  (w, it, sol) => {
    const vx = numOf(w, it, 'vx', sol), vy = numOf(w, it, 'vy', sol);
    forEachPicked(w, it, sol, (i) => {
      i.x += vx(i) * w.dt;
      i.y += vy(i) * w.dt;
    });
  });
defs.action({ id: 'setPos', s: 'obj', l: 'Cambiar posición', ic: '📍', ps: [P.expr('x', 'X', '0'), P.expr('y', 'Y', '0')], cat: MOV },
  (w, it, sol) => {
    const fx = numOf(w, it, 'x', sol), fy = numOf(w, it, 'y', sol);
    forEachPicked(w, it, sol, (i) => {
      const x = fx(i), y = fy(i);
      i.x = x;
      i.y = y;
    });
  });
defs.action({ id: 'moveBy', s: 'obj', l: 'Desplazar', ic: '↗', ps: [P.expr('dx', 'Δ X', '0'), P.expr('dy', 'Δ Y', '0')], cat: MOV },
  (w, it, sol) => {
    const dx = numOf(w, it, 'dx', sol), dy = numOf(w, it, 'dy', sol);
    forEachPicked(w, it, sol, (i) => {
      i.x += dx(i);
      i.y += dy(i);
    });
  });
defs.action({ id: 'moveTo', s: 'obj', l: 'Mover hacia un punto', ic: '🎯', ps: [P.expr('x', 'X', '0'), P.expr('y', 'Y', '0'), P.expr('speed', 'Velocidad (px/s)', '200')], cat: MOV },
  each((w, it, sol, i) => {
    const tx = num(w, it, 'x', sol, i), ty = num(w, it, 'y', sol, i);
    const step = num(w, it, 'speed', sol, i) * w.dt;
    const d = Math.hypot(tx - i.x, ty - i.y);
    if (d <= step || d === 0) {
      i.x = tx;
      i.y = ty;
    } else {
      i.x += ((tx - i.x) / d) * step;
      i.y += ((ty - i.y) / d) * step;
    }
  }));
defs.action({ id: 'moveToObj', s: 'obj', l: 'Mover a otro objeto', ic: '🎯', ps: [P.obj('ref', 'Objeto'), { k: 'ip', t: 'ipt', l: 'Punto de imagen', of: 'ref' }, P.expr('dx', 'Δ X', '0'), P.expr('dy', 'Δ Y', '0')], cat: MOV },
  each((w, it, sol, i) => {
    const p = refPoint(w, it, sol);
    if (!p) return;
    i.x = p.x + num(w, it, 'dx', sol, i);
    i.y = p.y + num(w, it, 'dy', sol, i);
  }));
defs.action({ id: 'moveToMouse', s: 'obj', l: 'Mover al puntero', ic: '🖱', cat: MOV }, each((w, _it, _sol, i) => {
  i.x = w.rs.input.lx;
  i.y = w.rs.input.ly;
}));
defs.action({ id: 'randPos', s: 'obj', l: 'Posición al azar en el layout', ic: '🎲', cat: MOV }, each((w, _it, _sol, i) => {
  i.x = w.random() * w.layoutWidth;
  i.y = w.random() * w.layoutHeight;
}));

// ---- size and rotation -------------------------------------------------------------------------
defs.action({ id: 'setSize', s: 'obj', l: 'Cambiar tamaño', ic: '⤢', ps: [P.expr('w', 'Ancho', '120'), P.expr('h', 'Alto', '120')], cat: SIZE },
  each((w, it, sol, i) => {
    const nw = num(w, it, 'w', sol, i), nh = num(w, it, 'h', sol, i);
    i.w = nw;
    i.h = nh;
  }));
defs.action({ id: 'scale', s: 'obj', l: 'Escalar', ic: '⤢', ps: [P.expr('f', 'Factor', '1')], cat: SIZE }, each((w, it, sol, i) => {
  const f = num(w, it, 'f', sol, i, 1);
  i.w *= f;
  i.h *= f;
}));
const norm = (a: number) => ((a % 360) + 360) % 360;
defs.action({ id: 'setRot', s: 'obj', l: 'Cambiar ángulo', ic: '⟳', ps: [P.expr('a', 'Ángulo (grados)', '0')], cat: SIZE }, each((w, it, sol, i) => {
  i.rot = norm(num(w, it, 'a', sol, i));
}));
defs.action({ id: 'rotBy', s: 'obj', l: 'Girar', ic: '⟳', ps: [P.expr('a', 'Grados', '15')], cat: SIZE }, each((w, it, sol, i) => {
  i.rot = norm((Number(i.rot) || 0) + num(w, it, 'a', sol, i));
}));
defs.action({ id: 'spin', s: 'obj', l: 'Girar continuamente (grados/s)', ic: '⟳', ps: [P.expr('a', 'Grados por segundo', '90')], cat: SIZE }, each((w, it, sol, i) => {
  i.rot = norm((Number(i.rot) || 0) + num(w, it, 'a', sol, i) * w.dt);
}));
defs.action({ id: 'randRot', s: 'obj', l: 'Ángulo al azar', ic: '🎲', cat: SIZE }, each((w, _it, _sol, i) => {
  i.rot = w.random() * 360;
}));
const angleTo = (i: Inst, x: number, y: number) => norm((Math.atan2(y - i.y, x - i.x) * 180) / Math.PI);
defs.action({ id: 'pointMouse', s: 'obj', l: 'Apuntar al puntero', ic: '🖱', cat: SIZE }, each((w, _it, _sol, i) => {
  i.rot = angleTo(i, w.rs.input.lx, w.rs.input.ly);
}));
defs.action({ id: 'pointObj', s: 'obj', l: 'Apuntar a otro objeto', ic: '🎯', ps: [P.obj('ref', 'Objeto')], cat: SIZE }, each((w, it, sol, i) => {
  const p = refPoint(w, it, sol);
  if (p) i.rot = angleTo(i, p.x, p.y);
}));
defs.action({ id: 'flipX', s: 'obj', l: 'Espejo horizontal', ic: '⇋', ps: [P.chk('on', 'Activado', 1)], cat: SIZE }, each((_w, it, _sol, i) => {
  i.fx = truthyParam(it.p.on, true);
}));
defs.action({ id: 'flipY', s: 'obj', l: 'Espejo vertical', ic: '⇵', ps: [P.chk('on', 'Activado', 1)], cat: SIZE }, each((_w, it, _sol, i) => {
  i.fy = truthyParam(it.p.on, true);
}));

// ---- visibility and looks ----------------------------------------------------------------------
defs.action({ id: 'setVisible', s: 'obj', l: 'Mostrar u ocultar', ic: '👁', ps: [P.chk('vis', 'Visible', 1)], cat: VIS }, each((_w, it, _sol, i) => {
  i.hid = !truthyParam(it.p.vis, true);
}));
defs.action({ id: 'setOpacity', s: 'obj', l: 'Cambiar opacidad', ic: '◐', ps: [P.expr('op', 'Opacidad (%)', '100')], cat: VIS }, each((w, it, sol, i) => {
  i.op = Math.min(100, Math.max(0, num(w, it, 'op', sol, i, 100)));
}));
defs.action({ id: 'color', s: 'obj', l: 'Cambiar color', ic: '🎨', ps: [P.expr('color', 'Color', '#ffffff')], cat: VIS }, each((w, it, sol, i) => {
  i.color = text(w, it, 'color', sol, i);
}));
defs.action({ id: 'setText', s: 'obj', l: 'Cambiar texto', ic: '✎', ps: [P.expr('text', 'Texto', '')], cat: VIS }, each((w, it, sol, i) => {
  const v = field(w, it, 'text', sol, i);
  i.text = v == null ? '' : String(v);
}));
defs.action({ id: 'setBar', s: 'obj', l: 'Cambiar barra', ic: '▭', ps: [P.expr('value', 'Valor', '100'), P.expr('max', 'Máximo (vacío = igual)', '')], cat: VIS }, each((w, it, sol, i) => {
  i.bval = num(w, it, 'value', sol, i);
  if (String(it.p.max ?? '').trim() !== '') i.bmax = num(w, it, 'max', sol, i, 100);
}));
const zMove = (front: boolean) => each((w, _it, _sol, i) => {
  const arr = w.rs.instances;
  const k = arr.indexOf(i);
  if (k < 0) return;
  const next = arr.slice();
  next.splice(k, 1);
  if (front) next.push(i);
  else next.unshift(i);
  w.rs.instances = next;
  w.rs.version++;
});
defs.action({ id: 'zFront', s: 'obj', l: 'Traer al frente', ic: '⬆', cat: VIS }, zMove(true));
defs.action({ id: 'zBack', s: 'obj', l: 'Enviar al fondo', ic: '⬇', cat: VIS }, zMove(false));
defs.action({ id: 'setAnim', s: 'obj', l: 'Cambiar animación', ic: '🎞', ps: [{ k: 'anim', t: 'anim', l: 'Animación', of: 'o' }], cat: 'Animación' },
  each((_w, it, _sol, i) => {
    const anims: Json[] = Array.isArray(i.anims) ? i.anims : [];
    const want = it.p.anim;
    const a = anims.find((x) => x && (x.id === Number(want) || x.name === want));
    if (!a) throw new Error('la animación ya no existe');
    if (i.cur !== a.id) {
      i.cur = a.id;
      i._at = 0;
    }
  }));

// ---- behaviours ----------------------------------------------------------------------------------
// Switching a behaviour of the picked instances on or off: chosen by its id (instances of a type
// carry copies with the representative's ids) or by its type key.
const BHV = 'Comportamiento (behaviors)';
const bhvParam = { k: 'bhv', t: 'bhv', l: 'Comportamiento', of: 'o' };
const switchBehaviour = (on: boolean) => each((_w, it, _sol, i) => {
  const want = it.p.bhv;
  if (want === undefined || want === null || want === '') return;
  for (const b of Array.isArray(i.bhv) ? i.bhv : []) if (b && (b.id === Number(want) || b.t === want)) b.on = on;
});
defs.action({ id: 'bhvOn', s: 'obj', l: 'Activar comportamiento', ic: '⚙', ps: [bhvParam], cat: BHV }, switchBehaviour(true));
defs.action({ id: 'bhvOff', s: 'obj', l: 'Desactivar comportamiento', ic: '⚙', ps: [bhvParam], cat: BHV }, switchBehaviour(false));

// ---- creation and destruction ------------------------------------------------------------------
const objParam = (it: CItem): string => {
  const id = idParam(it, 'obj');
  if (id == null) throw new Error('el objeto a crear ya no existe');
  return 't' + id;
};
const layerParam = (it: CItem): number | null => idParam(it, 'lay') || null;
const angleParam = (w: World, it: CItem, sol: Sol): number | null => (String(it.p.angle ?? '').trim() === '' ? null : num(w, it, 'angle', sol));

defs.action({ id: 'spawn', s: 'sys', l: 'Crear objeto', ic: '➕', ps: [P.obj('obj', 'Objeto'), P.expr('x', 'X', '0'), P.expr('y', 'Y', '0'), { k: 'lay', t: 'lay', l: 'Layer', zero: true }, P.expr('angle', 'Ángulo (vacío = sin cambio)', '')], cat: 'General' },
  (w, it, sol) => {
    spawn(w, objParam(it), num(w, it, 'x', sol), num(w, it, 'y', sol), angleParam(w, it, sol), layerParam(it), sol);
  });
defs.action({ id: 'spawnAt', s: 'sys', l: 'Crear objeto en otro objeto', ic: '➕', ps: [P.obj('obj', 'Objeto'), P.obj('ref', 'En el objeto'), { k: 'ip', t: 'ipt', l: 'Punto de imagen', of: 'ref' }, P.expr('dx', 'Δ X', '0'), P.expr('dy', 'Δ Y', '0'), { k: 'lay', t: 'lay', l: 'Layer', zero: true }, P.expr('angle', 'Ángulo (vacío = sin cambio)', '')], cat: 'General' },
  (w, it, sol) => {
    const p = refPoint(w, it, sol);
    if (!p) return;
    spawn(w, objParam(it), p.x + num(w, it, 'dx', sol), p.y + num(w, it, 'dy', sol), angleParam(w, it, sol), layerParam(it), sol);
  });
defs.action({ id: 'spawnHere', s: 'obj', l: 'Crear objeto aquí', ic: '➕', ps: [P.obj('obj', 'Objeto'), P.expr('dx', 'Δ X', '0'), P.expr('dy', 'Δ Y', '0'), P.expr('angle', 'Ángulo (vacío = el de este objeto)', '')], cat: 'General' },
  (w, it, sol) => {
    const key = objParam(it);
    const made: Inst[] = [];
    forEachPicked(w, it, sol, (i) => {
      const a = String(it.p.angle ?? '').trim() === '' ? Number(i.rot) || 0 : num(w, it, 'angle', sol, i);
      const n = spawn(w, key, i.x + num(w, it, 'dx', sol, i), i.y + num(w, it, 'dy', sol, i), a, i.layer);
      if (n) made.push(n);
    });
    if (made.length) sol.set(made[0].tid, made);
  });
defs.action({ id: 'spawnMouse', s: 'sys', l: 'Crear objeto en el puntero', ic: '➕', ps: [P.obj('obj', 'Objeto'), { k: 'lay', t: 'lay', l: 'Layer', zero: true }], cat: 'General' },
  (w, it, sol) => {
    spawn(w, objParam(it), w.rs.input.lx, w.rs.input.ly, null, layerParam(it), sol);
  });
defs.action({ id: 'destroy', s: 'obj', l: 'Destruir', ic: '💥', ps: [P.chk('all', 'Todas las instancias', 0)], cat: 'General' }, (w, it, sol) => {
  if (!it.target) return;
  const list = truthyParam(it.p.all) ? w.liveInstances(it.target) : w.picked(sol, it.target);
  for (const i of list) markDead(w.rs, i);
});

// ---- conditions --------------------------------------------------------------------------------
defs.condition({ id: 'isShown', s: 'obj', l: 'Está visible', ic: '👁', cat: VIS }, (w, it, sol) => filter(w, it, sol, (i) => !i.hid));
defs.condition({ id: 'isHidden', s: 'obj', l: 'Está oculto', ic: '👁', cat: VIS }, (w, it, sol) => filter(w, it, sol, (i) => !!i.hid));
defs.condition({ id: 'isFlipX', s: 'obj', l: 'Está en espejo', ic: '⇋', cat: VIS }, (w, it, sol) => filter(w, it, sol, (i) => !!i.fx));

const MARGIN = 64;
function inView(w: World, i: Inst): boolean {
  const cam = w.rs.camera;
  return Math.abs(i.x - cam.x) - Math.abs(i.w) / 2 < VIEW_W / 2 + MARGIN && Math.abs(i.y - cam.y) - Math.abs(i.h) / 2 < VIEW_H / 2 + MARGIN;
}
defs.condition({ id: 'onScreen', s: 'obj', l: 'Está en pantalla', ic: '🖵', cat: VIS }, (w, it, sol) => filter(w, it, sol, (i) => inView(w, i)));
defs.condition({ id: 'offScreen', s: 'obj', l: 'Está fuera de la pantalla', ic: '🖵', cat: VIS }, (w, it, sol) => filter(w, it, sol, (i) => !inView(w, i)));
defs.condition({ id: 'outLayout', s: 'obj', l: 'Está fuera del layout', ic: '🖵', cat: VIS }, (w, it, sol) =>
  {
    const lw = w.layoutWidth, lh = w.layoutHeight;
    return filter(w, it, sol, (i) => {
      const hw = Math.abs(i.w) / 2, hh = Math.abs(i.h) / 2;
      return i.x + hw < 0 || i.x - hw > lw || i.y + hh < 0 || i.y - hh > lh;
    });
  });

const LIFE = 'Ciclo de vida';
defs.condition({ id: 'start', s: 'sys', l: 'Al iniciar', ic: '▶', cat: LIFE }, (w) => w.rs.clock.first);
defs.condition({ id: 'onCreated', s: 'obj', l: 'Al ser creado', ic: '✳', cat: LIFE }, (w, it, sol) => {
  const tick = w.rs.clock.tick;
  return filter(w, it, sol, (i) => i.bt === tick - 1 || (i.bt === -1 && w.rs.clock.first));
});
defs.condition({ id: 'onDestroyed', s: 'obj', l: 'Al ser destruido', ic: '💥', cat: LIFE }, (w, it, sol) => {
  const key = it.target;
  if (!key) return false;
  const fam = w.typesByKey.get(key)?.famId;
  const list = w.rs.removedLast.filter((i) => i.tid === key || (fam != null && i.fam === fam));
  return pickOnly(it, sol, list);
});

export const objectsModule: EngineModule = { id: 'core.objects', conditions: defs.conditions, actions: defs.actions };
