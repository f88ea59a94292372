// Hit-stop (the whole game or some objects freeze for a moment) and slow motion.
import { Definitions, filter, forEachPicked, num, P, slot, slotOf, type RunState } from '../../runtime';
import { holdAll, holdInstance, newTimeState, startSlow, type TimeState } from './logic';

export const defs = new Definitions();
const timeSlot = slot<TimeState>(newTimeState);
export const timeOf = (rs: RunState): TimeState => slotOf(rs, timeSlot);

const cat = 'Tiempo y azar';

defs.action({
  id: 'hitstop', s: 'sys', l: 'Congelar el juego (hit-stop)', ic: '⏸', cat,
  help: 'Detiene el reloj del juego, los comportamientos y las interpolaciones durante esos segundos reales; los eventos siguen leyendo la entrada.',
  ps: [P.expr('sec', 'Segundos', '0.08')],
}, (w, it, sol) => holdAll(timeOf(w.rs), num(w, it, 'sec', sol, null, '0.08')));

defs.action({
  id: 'hitstopObj', s: 'obj', l: 'Congelar objeto (hit-stop)', ic: '⏸', cat,
  help: 'Congela la animación, las partículas y las interpolaciones de los objetos elegidos durante esos segundos reales.',
  ps: [P.expr('sec', 'Segundos', '0.1')],
}, (w, it, sol) => forEachPicked(w, it, sol, (inst) => holdInstance(timeOf(w.rs), inst, num(w, it, 'sec', sol, inst, '0.1'))));

defs.action({
  id: 'slowmo', s: 'sys', l: 'Cámara lenta', ic: '🐢', cat,
  help: 'Hace que el juego vaya a esa velocidad (0.3 = 30 %) durante esos segundos reales y luego vuelva poco a poco; velocidad 1 la quita.',
  ps: [P.expr('factor', 'Velocidad (1 = normal)', '0.3'), P.expr('sec', 'Segundos (0 = hasta cambiarla)', '1'), P.expr('back', 'Segundos para volver a la normalidad', '0.2')],
}, (w, it, sol) => startSlow(timeOf(w.rs), num(w, it, 'factor', sol, null, '0.3'), num(w, it, 'sec', sol, null, '1'), num(w, it, 'back', sol, null, '0.2'), w.rs.clock.tick));

defs.condition({ id: 'hsOn', s: 'sys', l: 'Juego congelado (hit-stop)', ic: '⏸', cat, help: 'Se cumple mientras dura un hit-stop de todo el juego.' },
  (w) => timeOf(w.rs).hold > 0);
defs.condition({ id: 'hsObj', s: 'obj', l: 'Objeto congelado (hit-stop)', ic: '⏸', cat, help: 'Elige los objetos que están en su propio hit-stop.' },
  (w, it, sol) => filter(w, it, sol, (inst) => inst._hs > 0));
defs.condition({ id: 'slowOn', s: 'sys', l: 'En cámara lenta', ic: '🐢', cat, help: 'Se cumple mientras la cámara lenta está activa (también mientras vuelve a la normalidad).' },
  (w) => timeOf(w.rs).slow !== null);
defs.condition({ id: 'slowEnd', s: 'sys', l: 'Al terminar la cámara lenta', ic: '🐢', cat, help: 'Se cumple una vez, en el tick en que el juego recupera su velocidad normal.' },
  (w) => timeOf(w.rs).slowEnded === w.rs.clock.tick);
