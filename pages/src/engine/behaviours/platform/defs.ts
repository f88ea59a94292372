// Platform actions and conditions: drop through, pushes and forces, simulated keys, default
// controls, wall jumps, and the wall and climbing states.
import { Definitions, filter, forEachPicked, num, P, type CItem, type Inst, type Sol, type World } from '../../runtime';
import { motionOf, setBehaviourParam, type Motion } from '../movement';
import { platformRec, type PlatformRec } from './kind';

export const defs = new Definitions();
const BHV = 'Comportamiento (behaviors)';

const each = (run: (w: World, it: CItem, sol: Sol, inst: Inst, mo: Motion, rec: PlatformRec) => void) => (w: World, it: CItem, sol: Sol) =>
  forEachPicked(w, it, sol, (inst) => {
    const mo = motionOf(w.rs, inst, 'platform');
    if (mo) run(w, it, sol, inst, mo, platformRec(w.rs, mo));
  });

const finiteOr0 = (v: number) => (Number.isFinite(v) ? v : 0);
const SIM_KEYS = ['left', 'right', 'up', 'down', 'jump'] as const;

defs.action({ id: 'fallThru', bh: 'platform', s: 'obj', l: 'Caer a través de plataforma (Jump-thru)', ic: '⤓', cat: BHV }, each((_w, _it, _sol, _i, _mo, rec) => {
  rec.dropReq = true;
}));
defs.action({ id: 'platImpulse', bh: 'platform', s: 'obj', l: 'Dar impulso (empujón de una vez)', ic: '💨', ps: [P.expr('x', 'X (px/s)', '300'), P.expr('y', 'Y (px/s)', '0')], cat: BHV },
  each((w, it, sol, inst, _mo, rec) => {
    rec.st.impulses.push({ x: finiteOr0(num(w, it, 'x', sol, inst)), y: finiteOr0(num(w, it, 'y', sol, inst)) });
  }));
defs.action({ id: 'platForce', bh: 'platform', s: 'obj', l: 'Aplicar fuerza (viento / corriente)', ic: '🌬', ps: [P.expr('x', 'X (px/s²)', '600'), P.expr('y', 'Y (px/s²)', '0')], cat: BHV },
  each((w, it, sol, inst, _mo, rec) => {
    rec.st.forces.push({ x: finiteOr0(num(w, it, 'x', sol, inst)), y: finiteOr0(num(w, it, 'y', sol, inst)) });
  }));
defs.action({ id: 'platSim', bh: 'platform', s: 'obj', l: 'Simular control (tecla virtual)', ic: '🎮', ps: [P.sel('key', 'Tecla', ['Izquierda', 'Derecha', 'Arriba', 'Abajo', 'Saltar'], 4)], cat: BHV },
  each((_w, it, _sol, _i, _mo, rec) => {
    const key = SIM_KEYS[Number(it.p.key)] ?? SIM_KEYS.find((k) => k === it.p.key);
    if (key) rec.sim[key] = true;
  }));
defs.action({ id: 'platCtl', bh: 'platform', s: 'obj', l: 'Controles por defecto (flechas / WASD / Espacio)', ic: '⌨', ps: [P.sel('on', 'Controles', ['Desactivados', 'Activados'], 1)], cat: BHV },
  each((_w, it, _sol, _i, mo) => {
    setBehaviourParam(mo.b, 'kb', Number(it.p.on) === 0 ? 0 : 1);
  }));
defs.action({ id: 'platWallOn', bh: 'platform', s: 'obj', l: 'Salto de pared', ic: '🧗', ps: [P.sel('on', 'Salto de pared', ['Desactivado', 'Activado'], 1)], cat: BHV },
  each((_w, it, _sol, _i, mo) => {
    setBehaviourParam(mo.b, 'wjump', Number(it.p.on) === 0 ? 0 : 1);
  }));

const test = (fn: (rec: PlatformRec) => boolean) => (w: World, it: CItem, sol: Sol) =>
  filter(w, it, sol, (inst) => {
    const mo = motionOf(w.rs, inst, 'platform');
    return mo !== null && fn(platformRec(w.rs, mo));
  });
defs.condition({ id: 'platWall', bh: 'platform', s: 'obj', l: 'Toca una pared', ic: '▌', cat: 'Movimiento' }, test((r) => r.st.wall !== 0));
defs.condition({ id: 'platClimbing', bh: 'platform', s: 'obj', l: 'Está trepando (pared o escalera)', ic: '🧗', cat: 'Movimiento' }, test((r) => r.st.climbing || r.st.ladder));
defs.condition({ id: 'platWallJump', bh: 'platform', s: 'obj', l: 'Está en un salto de pared', ic: '🧗', cat: 'Movimiento' }, test((r) => r.st.wallJumped || r.st.lockT > 0));
defs.condition({ id: 'platSliding', bh: 'platform', s: 'obj', l: 'Se desliza por una pared', ic: '▌', cat: 'Movimiento' }, test((r) => r.st.sliding));
