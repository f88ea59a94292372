// What the sprite tab changes in the project: an object's animations (added, renamed, speed and
// looping) and the pictures its editor draws. Each function runs inside one session step; the
// sprite's animations are then copied to every instance of its type, which draw and play from
// their own copy.
import { allocId, type Animation, type DocObject, type Layout, type Project } from '../../doc';
import { createBitmap, MAX_SIDE, type Bitmap } from '../../../common/pixels/bitmap';
import { placeCentred } from '../../../common/pixels/draw';
import { pngDataUrl } from '../../../common/pixels/png';
import { representativeId } from './objects';

/** Side of the canvas of a sprite that has no picture yet. */
export const DEFAULT_SIDE = 32;
export const FPS_MIN = 1;
export const FPS_MAX = 60;

export interface SpriteRef {
  layout: Layout;
  obj: DocObject;
}

/** The sprite object with this id in any layout, or null. */
export function findSprite(doc: Project, id: number): SpriteRef | null {
  for (const layout of doc.layouts) {
    const obj = layout.objects.find((o) => o.id === id);
    if (obj) return obj.type === 'sprite' ? { layout, obj } : null;
  }
  return null;
}

/** The animation with this id, else the current one, else the first. */
export function animationOf(obj: DocObject, animId: number | null): Animation | null {
  const anims = Array.isArray(obj.anims) ? obj.anims : [];
  return anims.find((a) => a.id === animId) ?? anims.find((a) => a.id === obj.cur) ?? anims[0] ?? null;
}

/** Canvas size of an animation: its own, else that of the object's first animation that has one. */
function canvasSize(obj: DocObject): { w: number; h: number } {
  const sized = (obj.anims ?? []).find((a) => typeof a.cw === 'number' && typeof a.ch === 'number');
  return sized ? { w: Number(sized.cw), h: Number(sized.ch) } : { w: DEFAULT_SIDE, h: DEFAULT_SIDE };
}

/** A new animation with one transparent frame, at the end of the object's list. */
export function newAnimation(doc: Project, obj: DocObject, name: string): Animation {
  const { w, h } = canvasSize(obj);
  const anim: Animation = {
    id: allocId(doc), name: uniqueName(obj, name.trim() || 'Animación'), fps: 8, loop: true, cw: w, ch: h,
    frames: [{ id: allocId(doc), d: pngDataUrl(createBitmap(w, h)) }],
  };
  obj.anims = [...(obj.anims ?? []), anim];
  if (obj.cur === undefined || !obj.anims.some((a) => a.id === obj.cur)) obj.cur = anim.id;
  return anim;
}

/** The object has at least one animation (a sprite made elsewhere may have none). */
export function ensureAnimation(doc: Project, obj: DocObject): Animation {
  return animationOf(obj, null) ?? newAnimation(doc, obj, 'Idle');
}

function uniqueName(obj: DocObject, base: string, except?: Animation): string {
  const taken = new Set((obj.anims ?? []).filter((a) => a !== except).map((a) => a.name));
  if (!taken.has(base)) return base;
  let n = 2;
  while (taken.has(`${base} ${n}`)) n++;
  return `${base} ${n}`;
}

/** A new name for the animation; blank keeps the old one, a name in use gets a number. */
export function renameAnimation(obj: DocObject, anim: Animation, raw: string): string {
  const name = raw.trim();
  if (name) anim.name = uniqueName(obj, name, anim);
  return anim.name;
}

/** Frames per second, a whole number between 1 and 60; blank text or no number keeps the old value. */
export function setAnimationFps(anim: Animation, raw: unknown): number {
  const n = typeof raw === 'string' && !raw.trim() ? NaN : Number(raw);
  if (Number.isFinite(n)) anim.fps = Math.max(FPS_MIN, Math.min(FPS_MAX, Math.round(n)));
  return anim.fps;
}

export const LAST_ANIMATION = 'Debe quedar al menos una animación';

/** Removes an animation; the last one stays (the answer is then the refusal). The object's
 * current animation moves to the first one left when it was this one. */
export function deleteAnimation(obj: DocObject, animId: number): string | null {
  const anims = obj.anims ?? [];
  if (anims.length < 2) return LAST_ANIMATION;
  obj.anims = anims.filter((a) => a.id !== animId);
  if (!obj.anims.some((a) => a.id === obj.cur)) obj.cur = obj.anims[0].id;
  return null;
}

/** Every other instance of the object's type takes a copy of its animations. */
export function shareWithInstances(doc: Project, obj: DocObject): void {
  const rep = representativeId(obj);
  for (const layout of doc.layouts) {
    for (const o of layout.objects) {
      if (o === obj || representativeId(o) !== rep) continue;
      o.anims = structuredClone(obj.anims ?? []);
      if (!o.anims.some((a) => a.id === o.cur)) o.cur = obj.cur;
    }
  }
}

/**
 * Runs a change of one animation of a sprite in the document and shares the result with the
 * type's instances. False when the sprite or the animation is gone (undone, deleted by someone
 * else), and then nothing changed.
 */
export function editAnimation(doc: Project, objId: number, animId: number, change: (anim: Animation, obj: DocObject) => void): boolean {
  const ref = findSprite(doc, objId);
  const anim = ref?.obj.anims?.find((a) => a.id === animId);
  if (!ref || !anim) return false;
  change(anim, ref.obj);
  shareWithInstances(doc, ref.obj);
  return true;
}

/** A canvas side typed by the user: a whole number of pixels from 1 to the largest bitmap side. */
export function canvasSide(raw: unknown): number | null {
  const n = typeof raw === 'string' && !raw.trim() ? NaN : Math.round(Number(raw));
  return Number.isFinite(n) && n >= 1 && n <= MAX_SIDE ? n : null;
}

/**
 * A new canvas size for the animation: every frame's picture and layers keep their pixels centred
 * (cut where the canvas shrinks, transparent where it grows). A picture that cannot be read stays
 * as it is; the answer is how many did.
 */
export function resizeAnimation(anim: Animation, w: number, h: number, decode: (url: string) => Bitmap | null): number {
  let unread = 0;
  const resize = (url: string): string => {
    const b = decode(url);
    if (!b) {
      unread++;
      return url;
    }
    return pngDataUrl(placeCentred(b, w, h));
  };
  for (const f of anim.frames ?? []) {
    f.d = resize(f.d);
    if (f.cels && typeof f.cels === 'object' && !Array.isArray(f.cels)) {
      const cels = f.cels as unknown as Record<string, unknown>;
      for (const k of Object.keys(cels)) if (typeof cels[k] === 'string') cels[k] = resize(cels[k] as string);
    }
  }
  anim.cw = w;
  anim.ch = h;
  return unread;
}
