// Dialogue actions and conditions, plus "Texto escribiéndose" (the typewriter of the box).
import { compare, Definitions, field, num, P, text, type ParamDef, type World } from '../../runtime';
import { findConversation } from './model';
import {
  choose, closeDialogue, dialogueOf, dlgState, happened, movePick, next, previous, setSpeed, startDialogue, typing, type DlgState,
} from './state';

export const defs = new Definitions();

const ic = '💬';
const acat = 'General';
const ccat = 'General';
const convP = P.expr('conv', 'Conversación (nombre o id)', '');
const convAnyP = P.expr('conv', 'Conversación (vacío = cualquiera)', '');
const st = (w: World): DlgState => dlgState(w.rs);

const action = (id: string, l: string, help: string, ps: ParamDef[], run: Parameters<typeof defs.action>[1]) =>
  defs.action({ id, s: 'sys', l, ic, cat: acat, help, ps }, run);
const condition = (id: string, l: string, help: string, ps: ParamDef[], run: Parameters<typeof defs.condition>[1]) =>
  defs.condition({ id, s: 'sys', l, ic, cat: ccat, help, ps }, run);

// The conversation a condition filters by: null = any; an unknown one is the event's error.
function convFilter(w: World, it: Parameters<Parameters<typeof defs.condition>[1]>[1], sol: Parameters<Parameters<typeof defs.condition>[1]>[2]): string | null {
  const ref = text(w, it, 'conv', sol);
  if (!ref.trim()) return null;
  const found = findConversation(dialogueOf(w.rs), ref);
  if (!found) throw new Error(`no existe la conversación «${ref}»`);
  return found.id;
}

action('dlgStart', 'Empezar diálogo', 'Abre la caja de diálogo con la conversación, desde su nodo inicial o desde el nodo indicado.',
  [convP, P.expr('node', 'Nodo (vacío = el inicial)', '')], (w, it, sol) => startDialogue(w.rs, text(w, it, 'conv', sol), text(w, it, 'node', sol), st(w).fresh));
action('dlgNext', 'Avanzar diálogo', 'Termina de escribir el texto; si ya está entero, pasa al siguiente nodo o elige la opción marcada.', [],
  (w) => next(w.rs, st(w).fresh));
action('dlgPrev', 'Retroceder diálogo', 'Vuelve al nodo anterior de la conversación.', [], (w) => previous(w.rs, st(w).fresh));
action('dlgUp', 'Opción anterior', 'Marca la opción de arriba (da la vuelta).', [], (w) => movePick(w.rs, -1));
action('dlgDown', 'Opción siguiente', 'Marca la opción de abajo (da la vuelta).', [], (w) => movePick(w.rs, 1));
action('dlgPick', 'Elegir opción', 'Elige la opción con ese número (1 = la primera) y sigue por su rama.', [P.expr('n', 'Número de opción', '1')],
  (w, it, sol) => choose(w.rs, Math.trunc(num(w, it, 'n', sol, null, '1')) - 1, st(w).fresh));
action('dlgSkip', 'Mostrar el texto entero', 'Termina al instante de escribir el texto del nodo.', [], (w) => {
  const run = st(w).run;
  if (run) run.shown = run.node.text.length;
});
action('dlgSpeed', 'Velocidad del texto', 'Letras por segundo de la máquina de escribir (0 = todo de golpe; vacío = la de la configuración).',
  [P.expr('cps', 'Letras por segundo', '40')], (w, it, sol) => {
    const raw = it.p.cps;
    setSpeed(w.rs, raw === '' || raw === undefined || raw === null ? NaN : num(w, it, 'cps', sol, null, '40'));
  });
action('dlgResume', 'Reanudar diálogo', 'Deja seguir una conversación detenida por la señal de un nodo que espera.', [], (w) => {
  const run = st(w).run;
  if (run) run.waiting = false;
});
action('dlgClose', 'Cerrar diálogo', 'Cierra la caja de diálogo; cuenta como final de la conversación.', [], (w) => closeDialogue(w.rs, st(w).fresh));

condition('dlgOpen', 'Diálogo abierto', 'Se cumple mientras hay una conversación en pantalla (de la indicada, si se indica).', [convAnyP], (w, it, sol) => {
  const conv = convFilter(w, it, sol);
  const run = st(w).run;
  return !!run && (conv === null || run.conv === conv);
});
condition('dlgIdle', 'Diálogo esperando al jugador', 'Se cumple mientras el texto está entero y la conversación espera a que el jugador avance o elija.', [], (w) => {
  const run = st(w).run;
  return !!run && !run.waiting && !typing(w.rs, run);
});
condition('dlgOnEnd', 'Al terminar el diálogo', 'Se cumple una vez, en el tick siguiente al final de la conversación (o al cerrarla).', [convAnyP],
  (w, it, sol) => happened(st(w), 'end', convFilter(w, it, sol)));
condition('dlgOnSignal', 'Al recibir señal del diálogo', 'Se cumple una vez cuando la conversación llega a un nodo con esa señal.', [P.expr('sig', 'Señal', '')],
  (w, it, sol) => happened(st(w), 'signal', null, text(w, it, 'sig', sol)));
condition('dlgResult', 'Resultado del diálogo', 'Compara el valor de la última opción elegida (su número, 1 = la primera, si no tiene valor propio).',
  [P.op(), P.expr('value', 'Valor', '1')], (w, it, sol) => {
    const r = st(w).result;
    return !!r && compare(r.value, it.p.op, field(w, it, 'value', sol, null, '1'));
  });
condition('txBusy', 'Texto escribiéndose', 'Se cumple mientras la caja de diálogo todavía está escribiendo su texto letra a letra.', [], (w) => {
  const run = st(w).run;
  return !!run && typing(w.rs, run);
});
