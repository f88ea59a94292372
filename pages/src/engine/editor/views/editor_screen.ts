// The editor screen: top bar with its menus and status line, the browser on the left, tabs with
// the layout canvas, the event sheet, the menu designer or the sprite editor and the console in the centre, inspector and layers on the
// right. It redraws the panels when the session says something changed.
import type { DocObject } from '../../doc';
import type { BridgeTransport } from '../../bridge';
import { exportGameDialog, PlayController, playing, playMenuItems, playRequest, setPlayController } from '../play';
import { addObject } from '../model/edits';
import { checkProject } from '../model/project_check';
import type { Change, Session } from '../model/session';
import { ConsoleView } from './console_view';
import { closeAllDialogs, dialogOpen } from './dialog';
import { $, clear, h } from './dom';
import { exportDialog, downloadProject, gamepadDialog, lightModeDialog, settingsDialog, shortcutsDialog } from './dialogs';
import { openGridMenu } from './grid_menu';
import { Inspector } from './inspector';
import { LayersPanel } from './layers_panel';
import { LayoutCanvas } from './layout_canvas';
import { showMenu, type MenuEntry } from './menu';
import { chooseObjectType } from './new_object_dialog';
import { ProjectBrowser } from './project_browser';
import { EventSheetTab } from './event_sheet_tab';
import { SpriteTab } from './sprite_tab';
import { MenuTab } from './menu_tab';
import { findSprite } from '../model/sprite_edits';
import { representativeId } from '../model/objects';
import { StatusLine } from './status';
import { TabStrip } from './tab_strip';
import { openViewMenu } from './view_menu';
import { handleKey } from './keyboard';
import { workspaceDialog } from './workspace_panel';

export interface ScreenHooks {
  /** "←" and "Volver al inicio". */
  back(): void;
  /** The launcher connection, or null as an ordinary web page. */
  launcher(): BridgeTransport | null;
  /** "Guardar como…" and Ctrl+Shift+S (only inside the launcher). */
  saveAs?: () => void;
}

const LIGHT_KEY = 'voran_light';

export class EditorScreen {
  readonly root = $('editor');
  readonly status: StatusLine;
  readonly canvas: LayoutCanvas;
  private readonly inspector: Inspector;
  private readonly layers: LayersPanel;
  private readonly browser: ProjectBrowser;
  private readonly tabs: TabStrip;
  private readonly console: ConsoleView;
  private readonly sheet: EventSheetTab;
  private readonly sprite: SpriteTab;
  private readonly menuTab: MenuTab;
  private readonly centre = h('div', { class: 'centre-main' });
  private readonly nameEl = h('span', { class: 'project-name' });
  readonly player: PlayController;
  private off: () => void = () => {};

  constructor(readonly s: Session, private readonly hooks: ScreenHooks) {
    this.status = new StatusLine(h('span', { id: 'status', class: 'status', role: 'status' }));
    this.canvas = new LayoutCanvas(s);
    this.inspector = new Inspector(s, { fit: () => this.canvas.fit(), openSprite: (o) => this.spriteEditor(o) });
    this.layers = new LayersPanel(s);
    this.browser = new ProjectBrowser(s, { newObject: () => void this.newObject() });
    this.tabs = new TabStrip(s, { preview: () => this.playCurrent(), fit: () => this.canvas.fit(), previewing: playing });
    this.console = new ConsoleView(s);
    this.sheet = new EventSheetTab(s);
    this.sprite = new SpriteTab(s);
    this.menuTab = new MenuTab(s);
    this.player = new PlayController({
      s,
      launcher: () => this.hooks.launcher(),
      say: (t) => this.say(t),
      changed: () => {
        this.tabs.render();
        this.canvas.redraw();
      },
      light: () => document.body.classList.contains('light-mode'),
    });
    setPlayController(this.player);
    this.build();
    this.off = s.on((c) => this.changed(c));
    this.renderAll();
  }

  destroy(): void {
    setPlayController(null);
    this.off();
    this.sheet.destroy();
    this.sprite.destroy();
    this.menuTab.destroy();
    this.canvas.destroy();
    clear(this.root);
  }

  say = (text: string) => this.status.show(text);

  private build(): void {
    const b = (label: string, run: () => void, opts: Record<string, string> = {}) =>
      h('button', { type: 'button', ...opts, on: { click: () => run() } }, label);
    const fileBtn: HTMLButtonElement = b('Archivo ▾', () => this.fileMenu(fileBtn), { id: 'menu-file' });
    const viewBtn: HTMLButtonElement = b('Vista ▾', () => openViewMenu(viewBtn), { id: 'menu-view' });
    const gridBtn: HTMLButtonElement = b('▦ Grid ▾', () => openGridMenu(gridBtn, this.s), { id: 'menu-grid', 'data-view': 'grid' });
    const playMore: HTMLButtonElement = b('▾', () => this.playMenu(playMore), { class: 'split-more', title: 'Más formas de jugar' });
    const bar = h('header', { class: 'topbar', id: 'topbar' },
      b('←', () => this.hooks.back(), { title: 'Volver al inicio', id: 'btn-back' }),
      h('span', { class: 'brand' }, 'VORAN'),
      fileBtn, viewBtn, this.nameEl,
      h('span', { class: 'split' }, b('▶ Jugar', () => this.play(playRequest({ kind: 'start' })), { class: 'primary', id: 'btn-play' }), playMore),
      b('⚡ Ligero', () => void this.lightMode(), { id: 'btn-light' }),
      b('Guardar', () => this.save(), { id: 'btn-save' }),
      b('📦 Exportar juego', () => void exportGameDialog(this.s.doc, this.say), { id: 'btn-export-game' }),
      b('Exportar proyecto', () => downloadProject(this.s.doc, this.say)),
      b('↶', () => this.s.undo(), { title: 'Deshacer (Ctrl+Z)', 'data-view': 'undo', id: 'btn-undo' }),
      b('↷', () => this.s.redo(), { title: 'Rehacer (Ctrl+Y)', 'data-view': 'undo', id: 'btn-redo' }),
      b('👥 Workspace', () => workspaceDialog(), { id: 'btn-workspace', title: 'Sesión en vivo con tu equipo' }),
      b('🎮', () => gamepadDialog(), { title: 'Probar mando' }),
      gridBtn,
      b('⚙️', () => settingsDialog(viewBtn), { title: 'Configuración' }),
      b('?', () => shortcutsDialog(), { title: 'Atajos de teclado', 'data-view': 'ayuda' }),
      this.status.el);
    bar.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      if ((e.target as HTMLElement).closest('.split')) this.playMenu(playMore);
      else openViewMenu(viewBtn);
    });
    clear(this.root, bar,
      h('aside', { class: 'left', 'data-view': 'izq' }, this.browser.el),
      h('main', { class: 'centre' }, this.tabs.el, this.centre, h('div', { 'data-view': 'consola' }, this.console.el)),
      h('aside', { class: 'right', 'data-view': 'der' },
        h('div', { 'data-view': 'inspector' }, this.inspector.el), h('div', { 'data-view': 'layers' }, this.layers.el)));
    document.body.classList.toggle('light-mode', localStorage.getItem(LIGHT_KEY) === '1');
  }

  private changed(c: Change): void {
    if (c === 'view') return this.canvas.redraw();
    if (c === 'console') return this.console.render();
    if (c === 'restore') {
      closeAllDialogs();
      return this.sheet.closeDialog();
    }
    this.renderAll();
  }

  renderAll(): void {
    this.nameEl.textContent = this.s.doc.name;
    this.browser.render();
    this.tabs.render();
    this.inspector.render();
    this.layers.render();
    this.console.render();
    const tab = this.s.tabs.current;
    if (tab?.kind !== 'sprite') this.sprite.hide();
    if (tab?.kind === 'sheet') {
      if (this.sheet.el.parentElement !== this.centre) clear(this.centre, this.sheet.el);
      this.sheet.render(tab.id);
    } else if (tab?.kind === 'menu') {
      if (this.menuTab.el.parentElement !== this.centre) clear(this.centre, this.menuTab.el);
      this.menuTab.render(tab.id);
    } else if (tab?.kind === 'sprite') {
      if (this.sprite.el.parentElement !== this.centre) clear(this.centre, this.sprite.el);
      this.sprite.render(tab.id);
    } else {
      if (this.canvas.canvas.parentElement !== this.centre) clear(this.centre, this.canvas.canvas);
      this.canvas.redraw();
    }
  }

  private fileMenu(anchor: HTMLElement): void {
    const entries: MenuEntry[] = [
      { label: 'Guardar', run: () => this.save() },
      ...(this.hooks.saveAs ? [{ label: 'Guardar como…', run: () => this.saveAs() }] : []),
      'sep',
      { label: 'Exportar…', run: () => void exportDialog(this.s.doc, this.say) },
      { label: 'Revisar proyecto', run: () => this.check() },
      'sep',
      { label: 'Configuración y personalización…', run: () => settingsDialog(null) },
      { label: 'Modo ligero…', run: () => void this.lightMode() },
      { label: 'Probar mando', run: () => gamepadDialog() },
      { label: 'Atajos de teclado', run: () => shortcutsDialog() },
      'sep',
      { label: 'Volver al inicio', run: () => this.hooks.back() },
    ];
    showMenu(anchor, entries, 'file-menu');
  }

  private playMenu(anchor: HTMLElement): void {
    const items = playMenuItems(this.s.doc, this.player.openLayout(), this.player.inLauncher());
    const entries: MenuEntry[] = items.map((it) => ({ label: it.label, run: () => this.play(it.req) }));
    showMenu(anchor, entries, 'play-menu');
  }

  save(): void {
    this.s.saveNow();
  }

  saveAs(): void {
    this.hooks.saveAs?.();
  }

  check(): void {
    const lines = checkProject(this.s.doc, this.s.rules.check);
    this.s.log(lines);
    this.say(lines.length ? `Revisión: ${lines.length} problema(s), mira la consola` : 'Revisión: no se encontraron problemas');
  }

  /** Ctrl+Enter and the tab's preview: the layout being edited. */
  playCurrent(): void {
    this.play(playRequest({ kind: 'cur' }));
  }

  play(req: Parameters<PlayController['play']>[0]): void {
    void this.player.play(req);
  }

  private async lightMode(): Promise<void> {
    const on = document.body.classList.contains('light-mode');
    const next = await lightModeDialog(on);
    if (next === null) return;
    localStorage.setItem(LIGHT_KEY, next ? '1' : '0');
    document.body.classList.toggle('light-mode', next);
    this.say(next ? 'Modo ligero activado' : 'Modo ligero desactivado');
  }

  private async newObject(): Promise<void> {
    const type = await chooseObjectType();
    if (type) addObject(this.s, type);
  }

  /** One sprite tab per object type: the tab belongs to the type's representative. */
  private spriteEditor(o: DocObject): void {
    const rep = representativeId(o);
    this.s.openTab('sprite', findSprite(this.s.doc, rep) ? rep : o.id);
  }

  /** Keys of the sprite tab (tools, Delete) and of the menu tab (Delete); true when used. */
  tabKey(e: KeyboardEvent): boolean {
    const kind = this.s.tabs.current?.kind;
    return (kind === 'sprite' && this.sprite.key(e)) || (kind === 'menu' && this.menuTab.key(e));
  }

  /** Keys of the editor (off while a game runs or a dialog is open). */
  key(e: KeyboardEvent): void {
    if (playing()) return;
    handleKey(this, e);
  }

  get dialogOpen(): boolean {
    return dialogOpen();
  }
}

