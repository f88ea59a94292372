// The images a layout needs before its first frame: every embedded image of the objects placed on
// it, of the objects they take their looks from (`tp`) and of the global objects present there —
// animation frames, old-style object images, menu and tile images they embed. DOM-free.
import type { DocObject, Project } from '../doc';

const IMAGE = /^data:image\//;
// A tile map's tile set image: drawn from the tile maps' own cache.
const TILESET_KEY = 'tsImg';

export interface LayoutImages {
  images: string[];
  tilesets: string[];
}

function collect(value: unknown, out: { images: Set<string>; tilesets: Set<string> }, key = '', depth = 0): void {
  if (depth > 12) return;
  if (typeof value === 'string') {
    if (IMAGE.test(value)) (key === TILESET_KEY ? out.tilesets : out.images).add(value);
  } else if (Array.isArray(value)) {
    for (const v of value) collect(v, out, '', depth + 1);
  } else if (value && typeof value === 'object') {
    // Sprite-editor drawing layers are never shown while playing.
    for (const [k, v] of Object.entries(value)) if (k !== 'cels') collect(v, out, k, depth + 1);
  }
}

export function layoutImages(project: Project, layoutId: number): LayoutImages {
  const layout = project.layouts.find((l) => l.id === layoutId);
  if (!layout) return { images: [], tilesets: [] };
  const wanted = new Set<number>();
  for (const o of layout.objects) {
    wanted.add(o.id);
    if (typeof o.tp === 'number') wanted.add(o.tp);
  }
  for (const id of layout.gs ?? []) wanted.add(id);
  const out = { images: new Set<string>(), tilesets: new Set<string>() };
  for (const l of project.layouts) {
    for (const o of l.objects as DocObject[]) if (wanted.has(o.id)) collect(o, out);
  }
  return { images: [...out.images], tilesets: [...out.tilesets] };
}
