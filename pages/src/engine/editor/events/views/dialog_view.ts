// The three-step condition/action dialog: origin, definition, parameters. The state machine is in
// model/dialog.ts; this file draws it and turns clicks and keys into its transitions.
import type { Item } from '../../../doc';
import {
  back, chooseDefinition, chooseOrigin, commit, dialogTitle, editDialog, newDialog, type DialogState,
} from '../model/dialog';
import type { CommitTarget } from '../model/edits';
import { allOrigins, categoryFolders, definitionsOf, generalOriginOf, searchDefinitions, searchStepOne, type Origin } from '../model/origins';
import { checkField, choicesFor, isKeyField } from '../model/params';
import type { DefEntry, EditCommand, ParamEntry } from '../model/types';
import type { EventSheetHost } from '../host';
import { button, h, typingIn } from './dom';

export class DialogView {
  private state: DialogState | null = null;
  private back_: HTMLElement | null = null;
  private capturing: string | null = null; // key field waiting for a key
  private readonly onKey = (e: KeyboardEvent) => this.key(e);

  constructor(private readonly root: HTMLElement, private readonly host: EventSheetHost, private readonly run: (cmd: EditCommand) => void) {}

  get isOpen(): boolean {
    return this.state !== null;
  }

  open(conditions: boolean, target: CommitTarget): void {
    this.show(newDialog(conditions, target));
  }

  /** Editing an item: at step 3 with its values when it has parameters, else at step 2. */
  edit(conditions: boolean, target: CommitTarget, item: Item): void {
    const cat = this.host.catalogue();
    const def = cat.byId.get(item.id);
    const origin = def ? this.originOf(def, item) : undefined;
    if (!def || !origin) {
      this.show({ ...newDialog(conditions, target), prev: item });
      return;
    }
    const doc = this.host.project();
    if (!def.ps.length) {
      this.show({ ...newDialog(conditions, target), prev: item, step: 2, origin });
      return;
    }
    this.show(editDialog(doc, this.host.sheetId(), conditions, target, origin, def, item));
  }

  close(): void {
    if (this.state) this.host.editing?.(null);
    this.state = null;
    this.capturing = null;
    this.back_?.remove();
    this.back_ = null;
    document.removeEventListener('keydown', this.onKey, true);
  }

  /** The sheet redrew its root; put the dialog back on top. */
  reattach(): void {
    if (this.back_ && !this.back_.isConnected) this.root.append(this.back_);
  }

  private originOf(def: DefEntry, item: Item): Origin | undefined {
    const origins = allOrigins(this.host.project(), this.host.sheetId());
    if (def.s === 'sys') return origins.find((o) => o.kind === 'general' && o.name === generalOriginOf(def));
    return origins.find((o) => o.kind !== 'general' && o.id === item.o);
  }

  private show(s: DialogState, focus = true): void {
    const first = !this.state;
    this.state = s;
    if (first) {
      document.addEventListener('keydown', this.onKey, true);
      const t = s.target;
      const path = t.kind === 'newEvent' ? t.parent : t.path;
      if (path?.length) this.host.editing?.(path);
    }
    const dialog = h('div', { class: 'es-dialog', role: 'dialog', 'aria-modal': 'true', 'aria-label': dialogTitle(s) });
    const head = h('header', {},
      s.step > 1 ? button('← Atrás', () => this.goBack()) : null,
      h('h2', {}, dialogTitle(s)),
      button('✕', () => this.close(), { 'aria-label': 'Cerrar', title: 'Cerrar' }));
    dialog.append(head);
    if (s.step === 1) this.stepOne(dialog, s);
    else if (s.step === 2) this.stepTwo(dialog, s);
    else this.stepThree(dialog, s);
    const backdrop = h('div', { class: 'es-dialog-back' }, dialog);
    backdrop.addEventListener('pointerdown', (e) => {
      if (e.target === backdrop) this.close();
    });
    // Keys typed in the dialog must not reach the editor's own keys (arrows, Delete, F2 …) on the
    // layout behind it; shortcuts with Ctrl still do (undo closes the dialog).
    backdrop.addEventListener('keydown', (e) => {
      if (!e.ctrlKey && !e.metaKey) e.stopPropagation();
    });
    if (this.back_) this.back_.replaceWith(backdrop);
    else this.root.append(backdrop);
    this.back_ = backdrop;
    if (focus) (dialog.querySelector<HTMLElement>('[data-autofocus]') ?? dialog.querySelector<HTMLElement>('input, button'))?.focus();
  }

  private searchField(s: DialogState, placeholder: string): HTMLInputElement {
    const input = h('input', { class: 'es-search', type: 'search', placeholder, value: s.query, 'aria-label': 'Buscar', 'data-autofocus': true });
    input.addEventListener('input', () => {
      if (!this.state) return;
      this.show({ ...this.state, query: input.value }, false);
      const again = this.back_?.querySelector<HTMLInputElement>('.es-search');
      if (again) {
        again.focus();
        again.setSelectionRange(again.value.length, again.value.length);
      }
    });
    return input;
  }

  private stepOne(dialog: HTMLElement, s: DialogState): void {
    const doc = this.host.project();
    const cat = this.host.catalogue();
    const origins = allOrigins(doc, this.host.sheetId());
    dialog.append(this.searchField(s, 'Buscar origen, condición o acción…'));
    const body = h('div', { class: 'es-body' });
    const found = searchStepOne(cat, origins, s.query, s.conditions);
    if (found.defs.length) {
      body.append(h('div', { class: 'es-section' }, s.conditions ? 'Condiciones' : 'Acciones'), this.defList(found.defs.map((f) => f.def), (d) => {
        const f = found.defs.find((x) => x.def === d)!;
        this.pick(d, f.origin);
      }, true));
    }
    const cards = h('div', { class: 'es-cards' });
    for (const o of found.origins) {
      const card = button('', () => this.show(chooseOrigin(this.state!, o)), { class: 'es-card', title: o.name, 'aria-label': o.name });
      card.append(o.kind === 'object' && o.thumb ? h('img', { src: o.thumb, alt: '' }) : h('span', { class: 'es-card-icon' }, o.icon), h('span', {}, o.name));
      if (o.kind === 'param') card.append(h('span', { class: 'es-card-sub' }, `parámetro de ${o.fn}`));
      cards.append(card);
    }
    if (found.origins.length) {
      if (found.defs.length) body.append(h('div', { class: 'es-section' }, 'Orígenes'));
      body.append(cards);
    }
    if (!found.origins.length && !found.defs.length) body.append(h('p', { class: 'es-empty' }, 'No hay resultados para esa búsqueda.'));
    dialog.append(body);
  }

  private stepTwo(dialog: HTMLElement, s: DialogState): void {
    const cat = this.host.catalogue();
    const origin = s.origin!;
    const defs = definitionsOf(cat, origin, s.conditions);
    const body = h('div', { class: 'es-body' });
    if (!defs.length) {
      body.append(h('p', { class: 'es-empty' }, 'Este origen no tiene opciones de este tipo todavía.'));
      dialog.append(body);
      return;
    }
    dialog.append(this.searchField(s, 'Buscar…'));
    const folders = categoryFolders(cat, defs, s.conditions);
    if (s.query.trim()) {
      const hits = searchDefinitions(defs, s.query);
      body.append(hits.length ? this.defList(hits, (d) => this.pick(d, origin), true) : h('p', { class: 'es-empty' }, 'No hay resultados para esa búsqueda.'));
    } else if (folders.length >= 2 && !s.folder) {
      const cards = h('div', { class: 'es-cards' });
      for (const f of folders) {
        const card = button('', () => this.show({ ...this.state!, folder: f.name }), { class: 'es-card es-folder', title: f.name });
        card.append(h('span', { class: 'es-card-icon' }, '📂'), h('span', {}, f.name), h('span', { class: 'es-card-sub' }, `${f.defs.length} opciones`));
        cards.append(card);
      }
      body.append(cards);
    } else {
      const shown = s.folder ? folders.find((f) => f.name === s.folder)?.defs ?? [] : defs;
      if (s.folder) body.append(h('div', { class: 'es-section' }, s.folder));
      body.append(this.defList(shown, (d) => this.pick(d, origin), false));
    }
    dialog.append(body);
  }

  private defList(defs: DefEntry[], pick: (d: DefEntry) => void, showCat: boolean): HTMLElement {
    const list = h('div', { class: 'es-deflist' });
    for (const d of defs) {
      const b = button('', () => pick(d), { class: 'es-def' });
      b.append(h('span', {}, d.ic), h('span', {}, d.l));
      if (showCat) b.append(h('span', { class: 'es-def-cat' }, d.s === 'sys' ? `${generalOriginOf(d)} · ${d.cat}` : d.cat));
      list.append(b);
    }
    return list;
  }

  private pick(def: DefEntry, origin: Origin): void {
    const next = chooseDefinition(this.host.project(), this.host.sheetId(), this.state!, def, origin);
    if ('commit' in next) this.finish(next.commit);
    else this.show(next);
  }

  private finish(cmd: EditCommand): void {
    this.close();
    this.run(cmd);
  }

  private stepThree(dialog: HTMLElement, s: DialogState): void {
    const def = s.def!;
    const body = h('div', { class: 'es-body' });
    const help = h('details', { class: 'es-help', open: true }, h('summary', {}, 'ⓘ Qué hace y cómo se usa'), h('p', {}, helpText(def)));
    body.append(help);
    for (const p of def.ps) body.append(this.field(s, p));
    dialog.append(body);
    const ok = button('Aceptar', () => this.accept(), { class: 'es-primary' });
    dialog.append(h('footer', {}, button('Cancelar', () => this.close()), ok));
  }

  private accept(): void {
    if (!this.state) return;
    const out = commit(this.host.sheetId(), this.state);
    if ('commit' in out) this.finish(out.commit);
    else {
      this.show(out, false);
      this.back_?.querySelector<HTMLElement>(`[data-key="${cssEscape(out.error?.key ?? '')}"] input`)?.focus();
    }
  }

  private setValue(k: string, v: string, redraw: boolean): void {
    if (!this.state) return;
    const error = this.state.error?.key === k ? null : this.state.error;
    this.state = { ...this.state, values: { ...this.state.values, [k]: v }, error };
    if (redraw) this.show(this.state, false);
  }

  private field(s: DialogState, p: ParamEntry): HTMLElement {
    const id = `es-f-${p.k}`;
    const value = s.values[p.k] ?? '';
    const wrap = h('div', { class: 'es-field', 'data-key': p.k }, h('label', { for: id }, p.l));
    const main = h('div', { class: 'es-field-main' });
    wrap.append(main);
    const target = s.origin && s.origin.kind !== 'general' ? s.origin.id : undefined;
    const choices = choicesFor(this.host.project(), this.host.sheetId(), p, s.values, target);
    if (p.t === 'chk') {
      const box = h('input', { id, type: 'checkbox', checked: value === '1' || value === 'true' });
      box.addEventListener('change', () => this.setValue(p.k, box.checked ? '1' : '0', false));
      main.append(box);
      return wrap;
    }
    if (choices) {
      const sel = h('select', { id });
      if (!choices.length) sel.append(h('option', { value: '' }, '(no hay ninguno)'));
      for (const c of choices) sel.append(h('option', { value: c.value, selected: c.value === value }, c.label));
      // A picker others depend on (an object whose variables or animations are listed) redraws them.
      const dependents = s.def!.ps.some((o) => o.of === p.k);
      sel.addEventListener('change', () => this.setValue(p.k, sel.value, dependents));
      main.append(sel);
      return wrap;
    }
    const input = h('input', { id, type: 'text', value, spellcheck: 'false', autocomplete: 'off' });
    const report = h('div', { class: 'es-report', 'aria-live': 'polite' });
    const show = () => this.report(report, wrap, p, input.value, this.state?.error?.key === p.k ? this.state.error : null);
    input.addEventListener('input', () => {
      this.setValue(p.k, input.value, false);
      show();
    });
    input.addEventListener('keydown', (e) => {
      if (this.capturing === p.k) return;
      if (e.key === 'Enter') {
        e.preventDefault();
        this.accept();
      }
    });
    if (isKeyField(p)) {
      const cap = button('clic y pulsa una tecla', () => {
        this.capturing = p.k;
        cap.textContent = 'pulsa una tecla…';
      }, { class: 'es-keycap' });
      main.append(h('div', { class: 'es-keyrow' }, input, cap));
    } else {
      main.append(input);
    }
    main.append(report);
    show();
    return wrap;
  }

  /** Shows the field's parse error (message and the underlined range) or its note. */
  private report(into: HTMLElement, wrap: HTMLElement, p: ParamEntry, raw: string, forced: { message: string; at: [number, number] } | null): void {
    const check = checkField(p.t, raw);
    into.replaceChildren();
    const problem = !check.ok ? check : forced;
    wrap.classList.toggle('es-bad', !!problem);
    const shown = problem ?? (check.ok ? check.note : undefined);
    if (!shown) return;
    const [a, z] = shown.at;
    const end = Math.max(z, a + 1);
    const src = h('div', { class: 'es-errsrc' }, raw.slice(0, a), h('mark', {}, raw.slice(a, end) || ' '), raw.slice(end));
    const msg = problem
      ? h('div', { class: 'es-fielderr', role: 'alert' }, `${shown.message} (caracteres ${a + 1}–${Math.max(a + 1, z)})`)
      : h('div', { class: 'es-fieldnote' }, `${shown.message}: se usará como texto.`);
    into.append(msg, src);
  }

  private goBack(): void {
    if (!this.state) return;
    const prev = back(this.state);
    if (prev) this.show(prev);
    else this.close();
  }

  private key(e: KeyboardEvent): void {
    if (!this.state) return;
    if (this.capturing) {
      if (e.key === 'Escape') {
        this.capturing = null;
        this.show(this.state, false);
      } else {
        const k = this.capturing;
        this.capturing = null;
        this.setValue(k, e.code || e.key, true);
      }
      e.preventDefault();
      e.stopPropagation();
      return;
    }
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      this.close();
    } else if (e.key === 'Backspace' && !typingIn(e.target) && !(e.target instanceof HTMLInputElement && e.target.type === 'search')) {
      e.preventDefault();
      e.stopPropagation();
      this.goBack();
    }
  }
}

function cssEscape(s: string): string {
  return s.replace(/["\\]/g, '\\$&');
}

/** The help box: the definition's own help, else what it does from its label and parameters. */
export function helpText(def: DefEntry): string {
  const note = def.note ? ` ${def.note}` : '';
  if (def.help) return def.help + note;
  const kind = def.c === 1 ? 'Condición' : 'Acción';
  const on = def.s === 'obj' ? ' sobre las instancias elegidas del objeto' : '';
  const params = def.ps.length
    ? ` Parámetros: ${def.ps.map((p) => p.l).join(', ')}. Los campos de valor aceptan números, textos o expresiones VYN (empieza con «=» para forzar una expresión, por ejemplo =Jugador.X + 10).`
    : '';
  return `${kind} «${def.l}»${on}.${params}${note}`;
}
