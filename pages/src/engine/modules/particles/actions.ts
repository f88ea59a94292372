// The particle actions: switching continuous emission and bursts.
import { Definitions, P, forEachPicked, num, refPoint, type CItem, type Inst, type Sol, type World } from '../../runtime';
import { emitParticle, emitterOf } from './emit';

export const defs = new Definitions();

const each = (run: (w: World, it: CItem, sol: Sol, inst: Inst) => void) => (w: World, it: CItem, sol: Sol) =>
  forEachPicked(w, it, sol, (inst) => run(w, it, sol, inst));

// Bursts are scaled by light mode's particle factor and kept to at most 2,000 particles.
const burstSize = (w: World, n: number) => Math.min(2000, Math.max(0, Math.floor(n * w.rs.game.particleFactor)));

defs.action({ id: 'psOn', s: 'obj', l: 'Encender partículas', ic: '✨', cat: 'General' }, each((w, _it, _sol, i) => {
  emitterOf(w.rs, i).off = false;
}));
defs.action({ id: 'psOff', s: 'obj', l: 'Apagar partículas', ic: '✨', cat: 'General' }, each((w, _it, _sol, i) => {
  emitterOf(w.rs, i).off = true;
}));
defs.action({ id: 'psBurst', s: 'obj', l: 'Ráfaga de partículas', ic: '✨', ps: [P.expr('n', 'Cantidad', '30')], cat: 'General' }, each((w, it, sol, i) => {
  const n = burstSize(w, num(w, it, 'n', sol, i));
  const e = emitterOf(w.rs, i);
  for (let k = 0; k < n; k++) emitParticle(e, i);
}));
defs.action({ id: 'psBurstAt', s: 'obj', l: 'Ráfaga de partículas en otro objeto', ic: '✨', ps: [P.expr('n', 'Cantidad', '30'), P.obj('ref', 'Objeto'), { k: 'ip', t: 'ipt', l: 'Punto de imagen', of: 'ref' }, P.expr('dx', 'Δ X', '0'), P.expr('dy', 'Δ Y', '0')], cat: 'General' },
  each((w, it, sol, i) => {
    const p = refPoint(w, it, sol) ?? { x: i.x, y: i.y };
    const at = { x: p.x + num(w, it, 'dx', sol, i), y: p.y + num(w, it, 'dy', sol, i) };
    const n = burstSize(w, num(w, it, 'n', sol, i));
    const e = emitterOf(w.rs, i);
    for (let k = 0; k < n; k++) emitParticle(e, i, at);
  }));
