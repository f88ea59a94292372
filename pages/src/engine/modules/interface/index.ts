// Interface objects in layouts: buttons that can be pressed, held and hovered, enabled or not;
// text boxes and bars; all drawn by this module.
import { Definitions, filter, forEachPicked, P, textField, type EngineModule, type Inst, type World } from '../../runtime';
import { drawBar, drawButton, drawTextbox } from './draw';
import { held, hovered, isOff, pressed } from './logic';

const defs = new Definitions();
const ic = '🔘';

const cond = (id: string, l: string, help: string, test: (w: World, inst: Inst) => boolean) =>
  defs.condition({ id, s: 'obj', l, ic, cat: 'Interacción', help }, (w, it, sol) => filter(w, it, sol, (inst) => test(w, inst)));

cond('uiPressed', 'Al pulsar el botón', 'Elige los botones (u otros objetos de interfaz) pulsados con el clic izquierdo en este tick; los desactivados no cuentan.', (w, i) => pressed(w.rs, i));
cond('uiDown', 'Botón mantenido', 'Elige los objetos de interfaz sobre los que se mantiene el clic izquierdo.', (w, i) => held(w.rs, i));
cond('uiHover', 'Puntero sobre el objeto de interfaz', 'Elige los objetos de interfaz que tienen el puntero encima.', (w, i) => hovered(w.rs, i));
cond('uiEnabled', 'Objeto de interfaz activado', 'Elige los objetos de interfaz que no están desactivados.', (_w, i) => !isOff(i));
cond('uiShown', 'Objeto de interfaz visible', 'Elige los objetos de interfaz que se ven.', (_w, i) => !i.hid);

defs.action({
  id: 'uiEnable', s: 'obj', l: 'Activar o desactivar objeto de interfaz', ic, cat: 'Visibilidad',
  help: 'Un botón desactivado se ve apagado y no responde al puntero.', ps: [P.sel('on', 'Estado', ['Desactivar', 'Activar'], 1)],
}, (w, it, sol) => forEachPicked(w, it, sol, (inst) => {
  if (Number(it.p.on ?? 1) === 0) inst.off = true;
  else delete inst.off;
}));
defs.action({
  id: 'uiShow', s: 'obj', l: 'Mostrar u ocultar objeto de interfaz', ic, cat: 'Visibilidad',
  help: 'Un objeto oculto no se dibuja ni responde al puntero.', ps: [P.sel('show', 'Estado', ['Ocultar', 'Mostrar'], 1)],
}, (w, it, sol) => forEachPicked(w, it, sol, (inst) => {
  inst.hid = Number(it.p.show ?? 1) === 0;
}));
defs.action({
  id: 'uiText', s: 'obj', l: 'Cambiar texto del objeto de interfaz', ic, cat: 'Visibilidad',
  help: 'Cambia el texto de un botón o caja de texto (admite {expresiones}).', ps: [P.expr('text', 'Texto', '')],
}, (w, it, sol) => forEachPicked(w, it, sol, (inst) => {
  const v = textField(w, it, 'text', sol, inst);
  inst.text = v == null ? '' : String(v);
}));

export const interfaceModule: EngineModule = {
  id: 'interface',
  actions: defs.actions,
  conditions: defs.conditions,
  draw: { button: drawButton, textbox: drawTextbox, bar: drawBar },
};
