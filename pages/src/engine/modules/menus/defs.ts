// Menu actions and conditions. `menu*` name a menu; `um*` act on the top menu and its history.
import { Definitions, P, text, textField, type CItem, type ParamDef, type Sol, type World } from '../../runtime';
import { findItem, TRANSITIONS, type MenuItem, type MenuScreen } from './model';
import { closeAll, closeMenu, goBack, goTo, happened, menuState, openMenu, openOf, screenOf, topOf, type MenuState } from './state';

export const defs = new Definitions();

const ic = '☰';
const acat = 'General';
const ccat = 'Interacción';
const menuP: ParamDef = { k: 'menu', t: 'menu', l: 'Menú' };
const trP = P.sel('tr', 'Transición', [...TRANSITIONS], 3);
const btnP = P.expr('btn', 'Botón (nombre, texto o id; vacío = cualquiera)', '');
const itemP = P.expr('btn', 'Elemento (nombre, texto o id)', '');

// Transition stored as its index, or `menu` (the menu's own), as the old migration writes it.
const trOf = (v: unknown): number => (v === 'menu' || v === undefined || v === null || v === '' ? 3 : [0, 1, 2, 3].includes(Number(v)) ? Number(v) : 3);
const st = (w: World): MenuState => menuState(w.rs);
const screen = (w: World, it: CItem): MenuScreen => screenOf(w.rs, it.p.menu);
const lookup = (w: World) => (id: string): MenuScreen | null => {
  try {
    return screenOf(w.rs, id);
  } catch {
    return null;
  }
};

function item(w: World, it: CItem, sol: Sol, s: MenuScreen): MenuItem {
  const ref = text(w, it, 'btn', sol);
  const found = findItem(s, ref);
  if (!found) throw new Error(`el menú «${s.name}» no tiene el elemento «${ref}»`);
  return found;
}

// The button a condition asks about: null = any; undefined = one that does not exist.
function buttonRef(w: World, it: CItem, sol: Sol, s: MenuScreen): string | null | undefined {
  const ref = text(w, it, 'btn', sol);
  if (!ref.trim()) return null;
  return findItem(s, ref)?.id;
}

const action = (id: string, l: string, help: string, ps: ParamDef[], run: (w: World, it: CItem, sol: Sol) => void) =>
  defs.action({ id, s: 'sys', l, ic, cat: acat, help, ps }, run);
const condition = (id: string, l: string, help: string, ps: ParamDef[], run: (w: World, it: CItem, sol: Sol) => boolean) =>
  defs.condition({ id, s: 'sys', l, ic, cat: ccat, help, ps }, run);

action('menuOpen', 'Abrir menú', 'Muestra el menú encima del juego y le da el foco del teclado; si ya estaba abierto, lo pone delante.', [menuP, trP],
  (w, it) => openMenu(st(w), screen(w, it), trOf(it.p.tr), st(w).fresh));
action('menuClose', 'Cerrar menú', 'Quita el menú de la pantalla.', [menuP], (w, it) => {
  closeMenu(st(w), screen(w, it).id, st(w).fresh);
});
action('menuCloseAll', 'Cerrar todos los menús', 'Quita todos los menús abiertos y olvida el historial de «Ir a menú».', [], (w) => closeAll(st(w), st(w).fresh));
action('menuToggle', 'Abrir o cerrar menú', 'Cierra el menú si está abierto; si no, lo abre.', [menuP, trP], (w, it) => {
  const s = screen(w, it);
  if (!closeMenu(st(w), s.id, st(w).fresh)) openMenu(st(w), s, trOf(it.p.tr), st(w).fresh);
});
action('menuGo', 'Ir a menú', 'Cierra el menú de arriba y abre este; «Volver» regresa al anterior.', [menuP, trP],
  (w, it) => goTo(st(w), screen(w, it), trOf(it.p.tr), st(w).fresh));
action('menuBack', 'Volver al menú anterior', 'Regresa al menú que dejó el último «Ir a menú»; sin historial no hace nada.', [],
  (w) => goBack(st(w), lookup(w), st(w).fresh, false));
action('menuShow', 'Mostrar u ocultar elemento de menú', 'Muestra u oculta un botón, texto, panel, imagen o barra del menú.',
  [menuP, itemP, P.sel('show', 'Estado', ['Ocultar', 'Mostrar'], 1)], (w, it, sol) => {
    const s = screen(w, it);
    const i = item(w, it, sol, s);
    i.hid = Number(it.p.show ?? 1) === 0;
    const o = openOf(st(w), s.id);
    if (o && i.hid && o.focus === i.id) o.focus = null;
  });
action('menuEnable', 'Activar o desactivar botón de menú', 'Un botón desactivado se ve apagado y no se puede pulsar ni enfocar.',
  [menuP, itemP, P.sel('on', 'Estado', ['Desactivar', 'Activar'], 1)], (w, it, sol) => {
    const s = screen(w, it);
    const i = item(w, it, sol, s);
    i.off = Number(it.p.on ?? 1) === 0;
    const o = openOf(st(w), s.id);
    if (o && i.off && o.focus === i.id) o.focus = null;
  });
action('menuText', 'Cambiar texto de menú', 'Cambia el texto de un elemento del menú (admite {expresiones}).',
  [menuP, itemP, P.expr('text', 'Texto', '')], (w, it, sol) => {
    const i = item(w, it, sol, screen(w, it));
    const v = textField(w, it, 'text', sol);
    i.text = v == null ? '' : String(v);
  });

action('umGo', 'Ir a menú por nombre', 'Como «Ir a menú», con el menú dado por su nombre o id (admite expresiones).',
  [P.expr('name', 'Nombre o id del menú', ''), trP], (w, it, sol) => goTo(st(w), screenOf(w.rs, text(w, it, 'name', sol)), trOf(it.p.tr), st(w).fresh));
action('umBack', 'Volver o cerrar el menú de arriba', 'Regresa al menú anterior; sin historial, cierra el menú de arriba.', [],
  (w) => goBack(st(w), lookup(w), st(w).fresh, true));
action('umClose', 'Cerrar el menú de arriba', 'Cierra el menú que tiene el foco.', [], (w) => {
  const top = topOf(st(w));
  if (top) closeMenu(st(w), top.screen.id, st(w).fresh);
});

condition('menuIsOpen', 'Menú abierto', 'Se cumple mientras el menú está en pantalla.', [menuP], (w, it) => !!openOf(st(w), screen(w, it).id));
condition('menuOnOpen', 'Al abrirse el menú', 'Se cumple una vez, en el tick siguiente a abrirse el menú.', [menuP], (w, it) => happened(st(w), 'open', screen(w, it).id));
condition('menuOnClose', 'Al cerrarse el menú', 'Se cumple una vez, en el tick siguiente a cerrarse el menú.', [menuP], (w, it) => happened(st(w), 'close', screen(w, it).id));

const onButton = (id: string, l: string, help: string, test: (s: MenuState, menu: string, btn: string | null) => boolean) =>
  condition(id, l, help, [menuP, btnP], (w, it, sol) => {
    const s = screen(w, it);
    const btn = buttonRef(w, it, sol, s);
    if (btn === undefined) throw new Error(`el menú «${s.name}» no tiene el elemento «${text(w, it, 'btn', sol)}»`);
    return !!openOf(st(w), s.id) && test(st(w), s.id, btn);
  });
onButton('menuBtn', 'Al pulsar botón de menú', 'Se cumple una vez cuando se pulsa el botón: clic, o Intro / Espacio con el botón enfocado.',
  (s, menu, btn) => happened(s, 'press', menu, btn));
onButton('menuBtnDown', 'Botón de menú mantenido', 'Se cumple mientras el botón está apretado (clic mantenido o Intro / Espacio).',
  (s, menu, btn) => !!s.down && s.down.menu === menu && (!btn || s.down.item === btn));
onButton('menuBtnHover', 'Botón de menú enfocado', 'Se cumple mientras el puntero está sobre el botón o tiene el foco del teclado.', (s, menu, btn) => {
  const o = openOf(s, menu);
  const hovered = !!s.hover && s.hover.menu === menu && (!btn || s.hover.item === btn);
  const focused = !!o && topOf(s) === o && o.focus !== null && (!btn || o.focus === btn);
  return hovered || focused;
});

condition('umIsOpen', 'Hay algún menú abierto', 'Se cumple mientras al menos un menú está en pantalla.', [], (w) => st(w).stack.length > 0);
condition('umOnOpen', 'Al abrirse cualquier menú', 'Se cumple una vez, en el tick siguiente a abrirse un menú.', [], (w) => happened(st(w), 'open', null));
condition('umOnClose', 'Al cerrarse cualquier menú', 'Se cumple una vez, en el tick siguiente a cerrarse un menú.', [], (w) => happened(st(w), 'close', null));
