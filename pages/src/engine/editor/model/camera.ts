// The layout editor's camera: fitting a layout into the view, wheel zoom with its bounds and the
// mapping between canvas points and layout points.

export interface Cam {
  x: number;
  y: number;
  z: number;
}

export const MIN_ZOOM = 0.05;
export const MAX_ZOOM = 4;

const clampZoom = (z: number) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, z));

/** "Ajustar vista": the layout centred at 90 % of the view (0.3 when that is not a number). */
export function fitCamera(layout: { w: number; h: number }, viewW: number, viewH: number): Cam {
  let z = 0.9 * Math.min(viewW / layout.w, viewH / layout.h);
  if (!Number.isFinite(z) || z <= 0) z = 0.3;
  return { x: layout.w / 2, y: layout.h / 2, z: clampZoom(z) };
}

/** Wheel up multiplies the zoom by 1.1, wheel down by 0.9, within 0.05 … 4. */
export function wheelZoom(z: number, up: boolean): number {
  return clampZoom(z * (up ? 1.1 : 0.9));
}

/** Canvas point (CSS pixels from the canvas' top-left) → layout point. */
export function toLayout(cam: Cam, viewW: number, viewH: number, px: number, py: number): { x: number; y: number } {
  return { x: (px - viewW / 2) / cam.z + cam.x, y: (py - viewH / 2) / cam.z + cam.y };
}

/** Layout point → canvas point. */
export function toCanvas(cam: Cam, viewW: number, viewH: number, x: number, y: number): { x: number; y: number } {
  return { x: (x - cam.x) * cam.z + viewW / 2, y: (y - cam.y) * cam.z + viewH / 2 };
}

/** A layout's stored camera when it is usable. */
export function validCam(cam: unknown): Cam | null {
  const c = cam as Partial<Cam> | null | undefined;
  if (!c || ![c.x, c.y, c.z].every((v) => typeof v === 'number' && Number.isFinite(v)) || c.z! <= 0) return null;
  return { x: c.x!, y: c.y!, z: clampZoom(c.z!) };
}
