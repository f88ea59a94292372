// The centre of a sprite tab: the sprite editor of one object. The drawing lives in a sprite model
// built from the chosen animation; every finished stroke or change is written back into the
// document as one session step (the flattened PNG in `d`, the layers in `cels`), so the editor's
// undo, the local save, the layout canvas and a live session all see it like any other edit.
// When the document changes under it (undo, redo, someone else's edit) the model is rebuilt.
import { allocId, type Animation, type DocObject } from '../../doc';
import { cloneBitmap, MAX_SIDE, type Bitmap } from '../../../common/pixels/bitmap';
import { fitInto } from '../../../common/pixels/draw';
import { bitmapFromDataUrl } from '../../../common/pixels/png';
import { prepareDecoder } from '../../../common/sprite/decode';
import { SpriteModel, TOOLS, type Tool } from '../../../common/sprite/model';
import {
  animationOf, deleteAnimation, editAnimation, ensureAnimation, findSprite, FPS_MAX, FPS_MIN, newAnimation, renameAnimation,
  resizeAnimation, setAnimationFps, shareWithInstances,
} from '../model/sprite_edits';
import { askCanvasSize, pickPicture } from './sprite_actions';
import { confirmHtml } from './dialog';
import { escapeHtml } from '../../../common/escape';
import type { Session } from '../model/session';
import { clear, h } from './dom';
import './sprite_editor.css';
import { SpriteCanvas } from './sprite_canvas';
import { framesPanel, layersPanel, toolsPanel, TOOL_KEYS, type SpritePanelHost } from './sprite_panels';

/** What the model was built from: when the document no longer holds exactly this, it is rebuilt. */
interface Source {
  anim: Animation;
  frames: Array<{ id: number; d: string; ms: unknown }>;
  layers: string;
}

const sourceOf = (anim: Animation): Source => ({
  anim,
  frames: (anim.frames ?? []).map((f) => ({ id: f.id, d: f.d, ms: f.ms })),
  layers: JSON.stringify(anim.layers ?? null),
});

function sameSource(a: Source, anim: Animation): boolean {
  const frames = anim.frames ?? [];
  return a.anim === anim && a.frames.length === frames.length && a.layers === JSON.stringify(anim.layers ?? null)
    && a.frames.every((f, i) => f.id === frames[i].id && f.d === frames[i].d && f.ms === frames[i].ms);
}

function urlsOf(obj: DocObject): Set<string> {
  const out = new Set<string>();
  for (const a of obj.anims ?? []) {
    for (const f of a.frames ?? []) {
      out.add(f.d);
      if (f.cels && typeof f.cels === 'object') for (const v of Object.values(f.cels)) if (typeof v === 'string') out.add(v);
    }
  }
  return out;
}

export class SpriteTab implements SpritePanelHost {
  readonly el = h('div', { id: 'sprite-editor', class: 'sprite-editor' });
  private objId = 0;
  private animId: number | null = null;
  private current: SpriteModel | null = null;
  private source: Source | null = null;
  private loading = 0;
  private selectedTool: Tool = 'pencil';
  private onionSkin = false;
  private playTimer: ReturnType<typeof setTimeout> | undefined;
  /** Decoded pictures of the object, kept between rebuilds. */
  private readonly pictures = new Map<string, Bitmap | null>();
  private readonly canvas: SpriteCanvas;
  private readonly bar = h('div', { class: 'sprite-bar' });
  private readonly tools = h('div', { class: 'sprite-side panel sprite-toolbox' });
  private readonly layers = h('div', { class: 'sprite-side panel sprite-layers' });
  private readonly frames = h('div', { class: 'sprite-strip' });
  private readonly zoomLabel = h('span', { class: 'sprite-zoom muted' });

  constructor(private readonly s: Session) {
    this.canvas = new SpriteCanvas({
      model: () => this.current,
      tool: () => this.selectedTool,
      onion: () => this.onionSkin,
      committed: () => this.commit(),
      touched: () => this.render(this.objId),
      say: (t) => this.s.say(t),
      zoomed: () => (this.zoomLabel.textContent = `${Math.round(this.canvas.zoom * 100)} %`),
    });
    clear(this.el, this.bar, this.tools, this.canvas.stage, this.layers, this.frames);
  }

  model(): SpriteModel | null {
    return this.current;
  }

  tool(): Tool {
    return this.selectedTool;
  }

  setTool(t: Tool): void {
    this.selectedTool = t;
    this.canvas.canvas.dataset.tool = t;
    toolsPanel(this.tools, this);
  }

  /** Shows the sprite editor of the object (called on every redraw of the editor screen). */
  render(objId: number): void {
    if (objId !== this.objId) {
      this.stopPlaying();
      this.objId = objId;
      this.animId = null;
      this.current = null;
      this.source = null;
      this.pictures.clear();
      this.canvas.fit();
    }
    const ref = findSprite(this.s.doc, objId);
    if (!ref) {
      for (const el of [this.tools, this.layers, this.frames]) clear(el);
      this.current = null;
      this.source = null;
      this.canvas.draw();
      return void clear(this.bar, h('p', { class: 'muted' }, 'Este sprite ya no existe.'));
    }
    if (!animationOf(ref.obj, null)) {
      // A sprite made elsewhere without animations gets its first one.
      return this.s.step((doc) => {
        const r = findSprite(doc, objId);
        if (!r) return;
        ensureAnimation(doc, r.obj);
        shareWithInstances(doc, r.obj);
      });
    }
    // A change arriving during a stroke waits for its end: the stroke is written first.
    if (this.current?.stroking) return;
    const anim = animationOf(ref.obj, this.animId)!;
    this.animId = anim.id;
    if (!this.source || !sameSource(this.source, anim)) void this.load(anim.id);
    else this.refresh();
  }

  /** Builds the model from the animation as the document holds it now. */
  private async load(animId: number): Promise<void> {
    const gen = ++this.loading;
    const first = findSprite(this.s.doc, this.objId);
    if (!first) return;
    const decode = await prepareDecoder(first.obj.anims ?? [], this.pictures);
    const ref = findSprite(this.s.doc, this.objId);
    const anim = ref?.obj.anims?.find((a) => a.id === animId);
    if (gen !== this.loading || !ref || !anim) return;
    // The model draws into its bitmaps: it gets copies, the cache keeps the pictures as decoded.
    // A desktop takes pictures as large as any bitmap may be: nothing stored is cut when redrawn.
    const m = SpriteModel.fromAnimation(anim, () => allocId(this.s.doc), (url) => {
      const b = decode(url);
      return b ? cloneBitmap(b) : null;
    }, MAX_SIDE);
    const prev = this.current;
    if (prev) {
      m.primary = prev.primary;
      m.size = prev.size;
      m.tolerance = prev.tolerance;
      m.filled = prev.filled;
      if (this.source?.anim.id === animId) {
        m.frame = Math.min(prev.frame, m.frames.length - 1);
        m.layer = Math.min(prev.layer, m.layers.length - 1);
      }
    }
    this.current = m;
    this.source = sourceOf(anim);
    const keep = urlsOf(ref.obj);
    for (const url of this.pictures.keys()) if (!keep.has(url)) this.pictures.delete(url);
    this.refresh();
  }

  /** Redraws the panels and the canvas from the model (no change to the document). */
  refresh(): void {
    const ref = findSprite(this.s.doc, this.objId);
    const anim = ref && this.animId !== null ? ref.obj.anims?.find((a) => a.id === this.animId) : null;
    if (!ref || !anim) return;
    this.animBar(ref.obj, anim);
    toolsPanel(this.tools, this);
    layersPanel(this.layers, this);
    framesPanel(this.frames, this, anim.fps);
    this.canvas.draw();
  }

  act(change: (m: SpriteModel) => string | null | void): void {
    const m = this.current;
    if (!m) return;
    const before = m.history.pushed;
    const refusal = change(m);
    if (refusal) this.s.say(refusal);
    if (m.history.pushed !== before) this.commit();
    else this.refresh();
  }

  /** Writes the model into the animation as one step of the editor's history. */
  private commit(): void {
    const m = this.current, animId = this.animId;
    if (!m || animId === null) return;
    this.s.step((doc) => {
      const ok = editAnimation(doc, this.objId, animId, (anim) => {
        m.writeTo(anim);
        this.source = sourceOf(anim);
      });
      if (!ok) return 'Este sprite ya no existe.';
    });
  }

  /** A change of the animation's own fields (name, speed, looping) as one step. */
  private editAnim(change: (anim: Animation, obj: DocObject) => void): void {
    const animId = this.animId;
    if (animId === null) return;
    this.s.step((doc) => {
      editAnimation(doc, this.objId, animId, (anim, obj) => {
        change(anim, obj);
        if (this.source?.anim.id === anim.id) this.source = sourceOf(anim);
      });
    });
  }

  private chooseAnim(id: number): void {
    this.stopPlaying();
    this.animId = id;
    this.render(this.objId);
  }

  private addAnim(): void {
    this.stopPlaying();
    this.s.step((doc) => {
      const ref = findSprite(doc, this.objId);
      if (!ref) return;
      this.animId = newAnimation(doc, ref.obj, 'Animación').id;
      shareWithInstances(doc, ref.obj);
    });
  }

  private async removeAnim(): Promise<void> {
    const ref = findSprite(this.s.doc, this.objId);
    const anim = ref && animationOf(ref.obj, this.animId);
    if (!ref || !anim) return;
    if ((ref.obj.anims ?? []).length < 2) return this.s.say(deleteAnimation(ref.obj, anim.id)!);
    const sure = await confirmHtml(`¿Eliminar la animación «${escapeHtml(anim.name)}» con sus ${anim.frames.length} cuadro(s)? Las condiciones y acciones que la usan aparecerán en «Revisar proyecto».`, 'Eliminar');
    if (!sure) return;
    this.stopPlaying();
    this.s.step((doc) => {
      const r = findSprite(doc, this.objId);
      if (!r) return;
      const refusal = deleteAnimation(r.obj, anim.id);
      if (refusal) return refusal;
      shareWithInstances(doc, r.obj);
      this.animId = null;
    });
  }

  private animBar(obj: DocObject, anim: Animation): void {
    const m = this.current;
    const choose = h('select', { 'aria-label': 'Animación', id: 'sprite-anim' },
      ...(obj.anims ?? []).map((a) => h('option', { value: String(a.id), selected: a.id === anim.id }, a.name)));
    choose.addEventListener('change', () => this.chooseAnim(Number(choose.value)));
    const name = h('input', { type: 'text', value: anim.name, 'aria-label': 'Nombre de la animación', class: 'sprite-anim-name' });
    name.addEventListener('change', () => this.editAnim((a, o) => renameAnimation(o, a, name.value)));
    const fps = h('input', { type: 'number', min: FPS_MIN, max: FPS_MAX, value: String(anim.fps), 'aria-label': 'Cuadros por segundo', class: 'sprite-fps' });
    fps.addEventListener('change', () => this.editAnim((a) => setAnimationFps(a, fps.value)));
    const loop = h('input', { type: 'checkbox', checked: anim.loop !== false, 'aria-label': 'Repetir en bucle' });
    loop.addEventListener('change', () => this.editAnim((a) => (a.loop = loop.checked)));
    const onion = h('input', { type: 'checkbox', checked: this.onionSkin, 'aria-label': 'Papel cebolla' });
    onion.addEventListener('change', () => {
      this.onionSkin = onion.checked;
      this.canvas.draw();
    });
    const b = (label: string, title: string, run: () => void, id?: string) =>
      h('button', { type: 'button', class: 'small', title, 'aria-label': title, id, on: { click: () => run() } }, label);
    clear(this.bar,
      h('span', { class: 'sprite-title' }, `🎞️ ${obj.name}`),
      h('label', { class: 'field inline' }, h('span', {}, 'Animación'), choose),
      b('＋', 'Nueva animación', () => this.addAnim()),
      b('🗑', 'Eliminar la animación', () => void this.removeAnim()),
      h('label', { class: 'field inline' }, h('span', {}, 'Nombre'), name),
      h('label', { class: 'field inline' }, h('span', {}, 'FPS'), fps),
      h('label', { class: 'field inline check' }, loop, h('span', {}, 'Bucle')),
      b(this.playTimer !== undefined ? '■ Detener' : '▶ Reproducir', 'Reproducir la animación aquí', () => this.togglePlay(), 'sprite-play'),
      h('label', { class: 'field inline check' }, onion, h('span', {}, 'Papel cebolla')),
      h('span', { class: 'sprite-gap' }),
      m ? b(`${m.w} × ${m.h} px`, 'Tamaño del lienzo', () => void this.resize(), 'sprite-size') : null,
      b('🖼️ Importar imagen…', 'Importar una imagen en la capa del cuadro actual', () => void this.importPicture()),
      b('−', 'Alejar', () => this.canvas.zoomBy(0.8)),
      this.zoomLabel,
      b('+', 'Acercar', () => this.canvas.zoomBy(1.25)),
      b('Ajustar', 'Ajustar al espacio', () => this.canvas.fit()),
      b('↶', 'Deshacer (Ctrl+Z)', () => this.s.undo()),
      b('↷', 'Rehacer (Ctrl+Y)', () => this.s.redo()));
  }

  /** "Tamaño del lienzo": the animation's frames get the new size, as one step. */
  private async resize(): Promise<void> {
    const m = this.current, animId = this.animId;
    if (!m || animId === null) return;
    const size = await askCanvasSize(m.w, m.h);
    if (typeof size === 'string') return this.s.say(size);
    if (!size || (size.w === m.w && size.h === m.h)) return;
    this.stopPlaying();
    const decode = (url: string) => this.pictures.get(url) ?? bitmapFromDataUrl(url);
    let unread = 0;
    this.s.step((doc) => {
      editAnimation(doc, this.objId, animId, (anim) => (unread = resizeAnimation(anim, size.w, size.h, decode)));
    });
    if (unread) this.s.say(`${unread} imagen(es) no se pudieron leer y quedaron como estaban.`);
    this.canvas.fit();
  }

  /** A picture file into the active layer of the frame, scaled down when it is larger. */
  private async importPicture(): Promise<void> {
    const picture = await pickPicture();
    if (typeof picture === 'string') return this.s.say(picture);
    if (picture) this.act((m) => m.pasteBitmap(fitInto(picture, m.w, m.h)));
  }

  private togglePlay(): void {
    if (this.playTimer !== undefined) return this.stopPlaying();
    const m = this.current;
    if (!m) return;
    const fps = () => findSprite(this.s.doc, this.objId)?.obj.anims?.find((a) => a.id === this.animId)?.fps ?? 8;
    const tick = () => {
      const model = this.current;
      if (!model) return this.stopPlaying();
      this.playTimer = setTimeout(() => {
        model.frame = (model.frame + 1) % model.frames.length;
        this.canvas.draw();
        framesPanel(this.frames, this, fps());
        tick();
      }, model.frameDuration(model.frame, fps()));
    };
    tick();
    this.refresh();
  }

  stopPlaying(): void {
    if (this.playTimer === undefined) return;
    clearTimeout(this.playTimer);
    this.playTimer = undefined;
    const btn = this.bar.querySelector('#sprite-play');
    if (btn) btn.textContent = '▶ Reproducir';
  }

  /** The tab's own keys (tools, Delete); true when the key was used. */
  key(e: KeyboardEvent): boolean {
    if (e.ctrlKey || e.metaKey || e.altKey) return false;
    if (e.key === 'Delete' && this.current?.selection) {
      this.act((m) => m.deleteSelected());
      return true;
    }
    const k = e.key.toUpperCase();
    const tool = TOOLS.find(([id]) => TOOL_KEYS[id].key === k);
    if (!tool) return false;
    this.setTool(tool[0]);
    return true;
  }

  /** The tab was left: playback stops. */
  hide(): void {
    this.stopPlaying();
  }

  destroy(): void {
    this.stopPlaying();
    this.canvas.destroy();
  }
}
