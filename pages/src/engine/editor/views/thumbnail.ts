// Project thumbnails for the start screen's list: the first layout drawn small into a 288 × 162
// JPEG kept in IndexedDB under `th:` + project id (and `th:` + file path when bound). Drawing is
// cut short after 60 ms so a huge layout never stalls typing.
import type { Project } from '../../doc';
import type { ProjectStore } from '../model/local_store';
import { isDesignerTemplate } from '../model/hit';
import { drawObject } from './draw_layout';

export const THUMB_W = 288;
export const THUMB_H = 162;
const THROTTLE_MS = 20_000;
const BUDGET_MS = 60;

function draw(doc: Project): string | null {
  const layout = doc.layouts[0];
  if (!layout) return null;
  const canvas = document.createElement('canvas');
  canvas.width = THUMB_W;
  canvas.height = THUMB_H;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.fillStyle = layout.bg || '#14161e';
  ctx.fillRect(0, 0, THUMB_W, THUMB_H);
  const scale = Math.min(THUMB_W / Math.max(1, layout.w), THUMB_H / Math.max(1, layout.h));
  ctx.translate((THUMB_W - layout.w * scale) / 2, (THUMB_H - layout.h * scale) / 2);
  ctx.scale(scale, scale);
  ctx.beginPath();
  ctx.rect(0, 0, layout.w, layout.h);
  ctx.clip();
  const began = performance.now();
  for (const layer of layout.layers) {
    if (layer.vis === false) continue;
    for (const o of layout.objects) {
      if (o.layer !== layer.id || o.hid || o.ptpl || isDesignerTemplate(o) || o.type === 'particles') continue;
      if (Math.abs(o.w) * scale < 0.5 && Math.abs(o.h) * scale < 0.5) continue;
      drawObject(ctx, o, () => {});
      if (performance.now() - began > BUDGET_MS) break; // one more object per remaining layer
    }
  }
  return canvas.toDataURL('image/jpeg', 0.62);
}

export class Thumbnails {
  private last = 0;

  constructor(private readonly store: ProjectStore) {}

  refresh(doc: Project, force: boolean, file: string | null, guest: boolean): void {
    if (guest || !doc.layouts.length) return;
    const now = Date.now();
    if (!force && now - this.last < THROTTLE_MS) return;
    this.last = now;
    let url: string | null = null;
    try {
      url = draw(doc);
    } catch {
      return; // a thumbnail is a nicety: failures are ignored
    }
    if (url) this.store.putThumbnail(file ? [doc.pid, file] : [doc.pid], url);
  }
}
