// Conditions and actions every moving behaviour shares: floor, jumps, motion states, velocity.
import { Definitions, filter, forEachPicked, num, P, type CItem, type Inst, type Sol, type World } from '../../runtime';
import type { MovementKind } from './kind';
import { motionOf, motionState, type Motion, type MotionState } from './motion';

const MOV = 'Movimiento';

const test = (fn: (mo: Motion) => boolean) => (w: World, it: CItem, sol: Sol) =>
  filter(w, it, sol, (inst) => {
    const mo = motionOf(w.rs, inst);
    return mo !== null && fn(mo);
  });

const moved = (mo: Motion) => Math.hypot(mo.dx, mo.dy) > 0.05;
const changed = (from: MotionState | null, to: MotionState | null) => (mo: Motion) => {
  const now = motionState(mo);
  return (from === null || mo.state0 === from) && (to === null || now === to) && mo.state0 !== now;
};

export function movementDefs(kinds: ReadonlyMap<string, MovementKind>): Definitions {
  const defs = new Definitions();
  const cond = (id: string, l: string, ic: string, fn: (mo: Motion) => boolean) =>
    defs.condition({ id, s: 'obj', l, ic, cat: MOV }, test(fn));
  cond('onFloor', 'Está en el suelo', '▁', (mo) => mo.m.fl);
  cond('inAir', 'Está en el aire', '☁', (mo) => !mo.m.fl);
  cond('isJumping', 'Está subiendo (saltando)', '⤴', (mo) => mo.m.vy < -1);
  cond('isFalling', 'Está cayendo', '⤵', (mo) => mo.m.vy > 1);
  cond('justJumped', 'Acaba de saltar', '⤴', (mo) => mo.jumped);
  cond('justLanded', 'Acaba de aterrizar', '▁', (mo) => mo.landed);
  cond('isMoving', 'Se está moviendo', '➜', moved);
  cond('movRight', 'Se mueve hacia la derecha', '→', (mo) => mo.dx > 0.05);
  cond('movLeft', 'Se mueve hacia la izquierda', '←', (mo) => mo.dx < -0.05);
  cond('isIdle', 'Está quieto', '■', (mo) => !moved(mo));
  cond('isRunning', 'Está corriendo (en el suelo)', '🏃', (mo) => motionState(mo) === 'run');
  cond('runStart', 'Empieza a correr', '🏃', changed(null, 'run'));
  cond('runEnd', 'Deja de correr', '🏃', changed('run', null));
  cond('idleStart', 'Se queda quieto', '■', changed(null, 'idle'));
  cond('idleEnd', 'Deja de estar quieto', '■', changed('idle', null));
  cond('jumpEnd', 'Termina la subida del salto', '⤵', changed('jump', null));
  cond('fallStart', 'Empieza a caer', '⤵', changed(null, 'fall'));

  const each = (run: (w: World, it: CItem, sol: Sol, inst: Inst) => void) => (w: World, it: CItem, sol: Sol) =>
    forEachPicked(w, it, sol, (inst) => run(w, it, sol, inst));
  defs.action({ id: 'jump', s: 'obj', l: 'Saltar / impulso vertical', ic: '⤴', ps: [P.expr('power', 'Fuerza (px/s)', '650')], cat: MOV },
    each((w, it, sol, inst) => {
      const mo = motionOf(w.rs, inst);
      const power = num(w, it, 'power', sol, inst, 650);
      if (!mo || !Number.isFinite(power)) return;
      mo.m.vy = -power;
      mo.m.fl = false;
      mo.jumpedNow = true;
    }));
  defs.action({ id: 'setVel', s: 'obj', l: 'Establecer velocidad', ic: '➜', ps: [P.expr('vx', 'Velocidad X (px/s)', '0'), P.expr('vy', 'Velocidad Y (px/s)', '0')], cat: MOV },
    each((w, it, sol, inst) => {
      const mo = motionOf(w.rs, inst);
      if (!mo) return;
      const vx = num(w, it, 'vx', sol, inst), vy = num(w, it, 'vy', sol, inst);
      const fx = Number.isFinite(vx) ? vx : mo.m.vx, fy = Number.isFinite(vy) ? vy : mo.m.vy;
      const kind = kinds.get(mo.kind);
      if (kind?.setVelocity) kind.setVelocity(w.rs, mo, fx, fy);
      else {
        mo.m.vx = fx;
        mo.m.vy = fy;
      }
    }));
  return defs;
}
