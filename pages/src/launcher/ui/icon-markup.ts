// Product icon as markup: the embedded PNG, or the letter V for a product without one.
import { ICONS } from './icons';

export function iconMarkup(id: string, extraClass = ''): string {
  const cls = `icon ${extraClass}`.trim();
  const src = ICONS[id];
  return src ? `<img class="${cls}" src="${src}" alt="">` : `<div class="${cls} letter">V</div>`;
}

