// The editor's smaller dialogs: export choices, shortcuts, settings, light mode and the game-pad
// tester.
import { serialisePretty, exportFileName, EXPORTED_MESSAGE } from '../../doc';
import type { Project } from '../../doc';
import { dialog } from './dialog';
import { h } from './dom';
import { openViewMenu } from './view_menu';
import { exportGameDialog } from '../play';

export function downloadProject(doc: Project, say: (t: string) => void): void {
  const blob = new Blob([serialisePretty(doc)], { type: 'application/json' });
  const a = h('a', { href: URL.createObjectURL(blob), download: exportFileName(doc.name) });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10_000);
  say(EXPORTED_MESSAGE);
}

export async function exportDialog(doc: Project, say: (t: string) => void): Promise<void> {
  const choice = await dialog<string>('📤 Exportar', h('p', {}, `Elige qué quieres sacar de «${doc.name}».`), [
    { label: 'Juego (.html)', value: 'game', kind: 'primary' },
    { label: 'Proyecto (.vrn)', value: 'project' },
    { label: 'Copias de seguridad', value: 'backups' },
    { label: 'Cerrar', value: '' },
  ]);
  if (choice === 'project') downloadProject(doc, say);
  else if (choice === 'game') await exportGameDialog(doc, say);
  else if (choice === 'backups') say('⚠ Las copias de seguridad de colaboración no están disponibles en esta versión.');
}

const SHORTCUTS: Array<[string, string]> = [
  ['Ctrl+S', 'Guardar'], ['Ctrl+Shift+E', 'Exportar'], ['Ctrl+Z', 'Deshacer'], ['Ctrl+Y / Ctrl+Shift+Z', 'Rehacer'],
  ['Ctrl+Enter', 'Jugar el layout actual'], ['Ctrl+Tab / Ctrl+Shift+Tab', 'Pestaña siguiente / anterior'],
  ['Ctrl+W', 'Cerrar la pestaña'], ['F2', 'Renombrar el objeto seleccionado'], ['Flechas', 'Mover el objeto (10 px o una celda)'],
  ['Supr', 'Borrar el objeto seleccionado'], ['Esc', 'Cerrar el diálogo o el menú'], ['Alt + arrastrar', 'Mover sin ajustar ni imanes'],
  ['Ctrl + arrastrar', 'Duplicar'], ['Mayús + clic', 'Añadir o quitar de la selección'], ['Rueda', 'Zoom'], ['Espacio + arrastrar / botón central', 'Desplazar la vista'],
  ['B · E · G · I · L · U · O', 'Editor de sprite: lápiz, borrador, relleno, gotero, línea, rectángulo, elipse'],
  ['M · W · V · H', 'Editor de sprite: selección, varita mágica, mover, mano'],
  ['Supr (editor de sprite)', 'Borrar lo seleccionado del dibujo'],
];

export function shortcutsDialog(): void {
  void dialog('Atajos de teclado', h('table', { class: 'keys' }, ...SHORTCUTS.map(([k, v]) => h('tr', {}, h('td', {}, h('kbd', {}, k)), h('td', {}, v)))),
    [{ label: 'Cerrar', value: true }]);
}

/** Extra sections of the settings dialog (the launcher adds the autosave choice). */
export const settingsSections: Array<() => Node> = [];

export function settingsDialog(anchor: HTMLElement | null): void {
  void dialog('Configuración y personalización', h('div', {},
    h('p', {}, 'Elige qué paneles y botones ves en el editor.'),
    h('button', { type: 'button', on: { click: (e: MouseEvent) => openViewMenu((anchor ?? e.target) as HTMLElement) } }, 'Vista: paneles y botones…'),
    ...settingsSections.map((section) => section())),
  [{ label: 'Cerrar', value: true }]);
}

export async function lightModeDialog(on: boolean): Promise<boolean | null> {
  return dialog<boolean>('⚡ Modo ligero', h('p', {}, 'Reduce la resolución del juego y los efectos del editor para equipos lentos.'), [
    { label: on ? 'Desactivar' : 'Activar', value: !on, kind: 'primary' },
    { label: 'Cancelar', value: null as unknown as boolean },
  ]);
}

export function gamepadDialog(): void {
  const list = h('div', { class: 'pads' });
  const paint = () => {
    const pads = [...(navigator.getGamepads?.() ?? [])].filter((p): p is Gamepad => !!p);
    list.replaceChildren(...(pads.length ? pads.map((p) => h('div', {}, `🎮 ${p.index + 1}: ${p.id} · botones pulsados: ${p.buttons.filter((b) => b.pressed).length}`))
      : [h('p', { class: 'muted' }, 'Conecta un mando y pulsa un botón.')]));
    if (list.isConnected) requestAnimationFrame(paint);
  };
  void dialog('Probar mando', list, [{ label: 'Cerrar', value: true }]);
  requestAnimationFrame(paint);
}
