// "Cargando recursos…": before a run starts, the layout's images that are not decoded yet load in
// parallel behind an overlay with a progress bar; Esc cancels the start. Nothing is shown when
// every image is ready.
import { imageSettled, loadImage, tilesetOf } from '../render';
import type { LayoutImages } from './layout_images';

// A tile set that does not finish loading holds the start this long at most.
const TILESET_WAIT_MS = 4000;

const tilesetSettled = (src: string) => tilesetOf({ x: 0, y: 0, tsImg: src }) !== null;

function loadTileset(src: string): Promise<void> {
  const wait = new Promise<void>((resolve) => {
    if (tilesetOf({ x: 0, y: 0, tsImg: src }, resolve) !== null) resolve();
  });
  return Promise.race([wait, new Promise<void>((r) => setTimeout(r, TILESET_WAIT_MS))]);
}

let showing: string | null = null;

/** True while the overlay for the start `key` is shown (starting it again is then ignored). */
export const loadingFor = (key: string) => showing === key;

/**
 * Resolves true when the run may start (everything ready, loaded or failed) and false when the
 * user cancelled with Esc, or when this start is already waiting.
 */
export function loadResources(sources: LayoutImages, key: string, host: HTMLElement = document.body): Promise<boolean> {
  const pending = [
    ...sources.images.filter((s) => !imageSettled(s)).map((s) => () => loadImage(s)),
    ...sources.tilesets.filter((s) => !tilesetSettled(s)).map((s) => () => loadTileset(s)),
  ];
  if (!pending.length) return Promise.resolve(true);
  if (showing === key) return Promise.resolve(false);
  showing = key;
  const total = pending.length;
  let done = 0;
  const box = document.createElement('div');
  box.className = 'loading-overlay';
  box.setAttribute('role', 'status');
  const title = Object.assign(document.createElement('div'), { className: 'loading-title', textContent: 'Cargando recursos…' });
  const bar = Object.assign(document.createElement('div'), { className: 'loading-bar' });
  const fill = document.createElement('span');
  bar.append(fill);
  const count = Object.assign(document.createElement('div'), { className: 'loading-count' });
  box.append(title, bar, count);
  const paint = () => {
    count.textContent = `${done} / ${total} · Esc para cancelar`;
    fill.style.width = `${Math.round((done / total) * 100)}%`;
  };
  paint();
  host.append(box);
  return new Promise((resolve) => {
    let over = false;
    const finish = (go: boolean) => {
      if (over) return;
      over = true;
      showing = null;
      window.removeEventListener('keydown', onKey, true);
      box.remove();
      resolve(go);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopImmediatePropagation();
      finish(false);
    };
    window.addEventListener('keydown', onKey, true);
    const one = (load: () => Promise<void>) => load().then(() => {
      done++;
      paint();
    });
    void Promise.all(pending.map(one)).then(() => finish(true));
  });
}
