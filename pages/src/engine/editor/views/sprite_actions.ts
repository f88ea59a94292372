// The sprite tab's two questions to the user: a new canvas size, and a picture file to bring in.
import { pickedFileTooLarge } from '../../doc';
import type { Bitmap } from '../../../common/pixels/bitmap';
import { imageDataToBitmap } from '../../../common/sprite/decode';
import { canvasSide } from '../model/sprite_edits';
import { pickFile } from '../open_file';
import { dialog } from './dialog';
import { h } from './dom';

export const BAD_SIZE = 'El tamaño del lienzo debe ser un número entero de píxeles, de 1 a 2048.';
export const BAD_PICTURE = 'No se pudo leer la imagen: el archivo parece estar dañado o no es del tipo esperado.';

/** Width and height from the "Tamaño del lienzo" dialog; null when cancelled, a sentence when refused. */
export async function askCanvasSize(w: number, h0: number): Promise<{ w: number; h: number } | string | null> {
  const width = h('input', { type: 'number', min: 1, max: 2048, value: String(w), 'aria-label': 'Ancho (px)' });
  const height = h('input', { type: 'number', min: 1, max: 2048, value: String(h0), 'aria-label': 'Alto (px)' });
  const body = h('div', { class: 'form' },
    h('p', { class: 'note' }, 'Los dibujos de todos los cuadros quedan centrados: se recortan si el lienzo se achica.'),
    h('label', { class: 'field' }, h('span', {}, 'Ancho (px)'), width),
    h('label', { class: 'field' }, h('span', {}, 'Alto (px)'), height));
  const ok = await dialog('Tamaño del lienzo', body, [{ label: 'Aceptar', value: true, kind: 'primary' }, { label: 'Cancelar', value: false }]);
  if (!ok) return null;
  const nw = canvasSide(width.value), nh = canvasSide(height.value);
  return nw === null || nh === null ? BAD_SIZE : { w: nw, h: nh };
}

/** A picture chosen by the user as a bitmap; null when cancelled, a sentence when refused. */
export async function pickPicture(): Promise<Bitmap | string | null> {
  const file = await pickFile('image/*');
  if (!file) return null;
  const refusal = pickedFileTooLarge(file, 'image/*');
  if (refusal) return refusal;
  try {
    const img = await createImageBitmap(file);
    const c = h('canvas', { width: img.width, height: img.height });
    const g = c.getContext('2d')!;
    g.drawImage(img, 0, 0);
    img.close();
    return imageDataToBitmap(g.getImageData(0, 0, c.width, c.height));
  } catch {
    return BAD_PICTURE;
  }
}
