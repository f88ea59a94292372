// The sample project "Ejemplo · Aventura", drawn by code: a hero that idles and runs, a spinning
// coin, sparks and smoke, and the group "Personajes".

import { allocId, createEmptyProject, type Animation, type Project } from '../../engine/doc/index';
import { createBitmap, parseHex, type Bitmap } from '../../common/pixels/bitmap';
import { drawEllipse, drawRect } from '../../common/pixels/draw';
import { pngDataUrl } from '../../common/pixels/png';
import { addGroup, createObject } from '../model/objects';
import { PRESETS } from '../editors/particles/sim';

export const SAMPLE_NAME = 'Ejemplo · Aventura';

const paint = (hex: string) => ({ colour: parseHex(hex), size: 1 });

function hero(step: number, bob: number): Bitmap {
  const b = createBitmap(32, 32);
  const y = 4 + bob;
  drawEllipse(b, 11, y, 20, y + 9, paint('#f2c79b'), true); // head
  drawRect(b, 11, y, 20, y + 2, paint('#6b3e26'), true); // hair
  drawRect(b, 14, y + 4, 14, y + 5, paint('#1b1b1b'), true);
  drawRect(b, 18, y + 4, 18, y + 5, paint('#1b1b1b'), true);
  drawRect(b, 10, y + 10, 21, y + 19, paint('#3b82f6'), true); // body
  const leg = [0, 3, 0, -3][step % 4];
  drawRect(b, 12 + leg, y + 20, 14 + leg, 27, paint('#374151'), true);
  drawRect(b, 17 - leg, y + 20, 19 - leg, 27, paint('#374151'), true);
  return b;
}

function coin(phase: number): Bitmap {
  const b = createBitmap(16, 16);
  const half = [6, 4, 1, 4][phase % 4];
  drawEllipse(b, 8 - half, 2, 7 + half, 13, paint('#f5b301'), true);
  if (half > 2) drawEllipse(b, 9 - half, 4, 6 + half, 11, paint('#ffd84d'), true);
  return b;
}

function framesOf(doc: Project, anim: Animation, pictures: Bitmap[]): void {
  const layerId = allocId(doc);
  anim.layers = [{ id: layerId, name: 'Capa 1', vis: true, lock: false, op: 100, bl: 'normal' }];
  anim.cw = pictures[0].w;
  anim.ch = pictures[0].h;
  anim.frames = pictures.map((p) => {
    const d = pngDataUrl(p);
    return { id: allocId(doc), d, cels: { [layerId]: d } as unknown as unknown[] };
  });
}

export function createSampleProject(): Project {
  const doc = createEmptyProject(SAMPLE_NAME);
  const player = createObject(doc, 'sprite', 'Jugador', 32);
  const idle = player.anims![0];
  framesOf(doc, idle, [hero(0, 0), hero(0, 1)]);
  idle.fps = 4;
  const run: Animation = { id: allocId(doc), name: 'Correr', fps: 10, loop: true, frames: [] };
  framesOf(doc, run, [0, 1, 2, 3].map((i) => hero(i, i % 2)));
  player.anims!.push(run);
  player.x = 300;
  player.y = 600;

  const coinObj = createObject(doc, 'sprite', 'Moneda', 16);
  const spin = coinObj.anims![0];
  spin.name = 'Girar';
  framesOf(doc, spin, [0, 1, 2, 3].map(coin));
  coinObj.x = 700;
  coinObj.y = 560;

  const sparks = createObject(doc, 'particles', 'Chispas');
  Object.assign(sparks, PRESETS.Chispas, { x: 700, y: 620 });
  const smoke = createObject(doc, 'particles', 'Humo');
  Object.assign(smoke, PRESETS.Humo, { x: 1200, y: 800 });
  addGroup(doc, 'Personajes', [player.id]);
  return doc;
}
