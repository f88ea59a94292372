// Product icon as markup: the embedded PNG, or the letter V for a product without one.
import { ICONS } from './icons';

export function iconMarkup(id: string, extraClass = ''): string {
  const cls = `icon ${extraClass}`.trim();
  // Own entries only: an id such as "constructor" must not pick up what every object inherits.
  const src = Object.hasOwn(ICONS, id) ? ICONS[id] : undefined;
  return src ? `<img class="${cls}" src="${src}" alt="">` : `<div class="${cls} letter">V</div>`;
}

