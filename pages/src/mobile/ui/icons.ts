// Line icons drawn as SVG, so every device shows them (emoji and symbol fonts vary too much).

const PATHS: Record<string, string> = {
  pencil: 'M4 20l4-1 11-11-3-3L5 16z M14 6l3 3',
  eraser: 'M8 20h12 M4 15l9-9 6 6-7 7H9z',
  fill: 'M5 11l7-7 7 7-7 7z M5 11h14 M20 15s2 2.6 2 3.8a2 2 0 0 1-4 0c0-1.2 2-3.8 2-3.8',
  picker: 'M3 21l3-1 10-10-2-2L4 18z M13 7l4-4 4 4-4 4z',
  line: 'M5 19L19 5',
  rect: 'M4 6h16v12H4z',
  ellipse: 'M20 12a8 6 0 1 1-16 0a8 6 0 1 1 16 0z',
  select: 'M4 6h3 M10 6h4 M17 6h3v3 M20 12v3 M20 18h-3 M14 18h-4 M7 18H4v-3 M4 12V9',
  wand: 'M4 20L14 10 M14 10l2-2 M18 3v3 M21 6h-3 M12 4l1 2 M20 11l-2 1',
  move: 'M12 3v18 M3 12h18 M9 6l3-3 3 3 M9 18l3 3 3-3 M6 9l-3 3 3 3 M18 9l3 3-3 3',
  text: 'M5 5h14 M12 5v14 M9 19h6',
  hand: 'M7 13V7a1.5 1.5 0 0 1 3 0v5 M10 12V5a1.5 1.5 0 0 1 3 0v7 M13 12V6a1.5 1.5 0 0 1 3 0v7 M16 13V9a1.5 1.5 0 0 1 3 0v6c0 4-3 7-7 7-3 0-5-2-7-5l-2-3a1.5 1.5 0 0 1 2.5-1.7L7 15',
  eye: 'M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z M15 12a3 3 0 1 1-6 0a3 3 0 1 1 6 0z',
  eyeoff: 'M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z M3 3l18 18',
  lock: 'M5 11h14v10H5z M8 11V7a4 4 0 0 1 8 0v4',
  unlock: 'M5 11h14v10H5z M8 11V7a4 4 0 0 1 7.5-2',
  plus: 'M12 5v14 M5 12h14',
  trash: 'M4 7h16 M9 7V4h6v3 M6 7l1 13h10l1-13',
  copy: 'M8 8h12v12H8z M4 16V4h12',
  clock: 'M21 12a9 9 0 1 1-18 0a9 9 0 1 1 18 0z M12 7v5l3 2',
  up: 'M6 15l6-6 6 6',
  down: 'M6 9l6 6 6-6',
  left: 'M15 6l-6 6 6 6',
  right: 'M9 6l6 6-6 6',
  play: 'M7 5l12 7-12 7z',
  stop: 'M6 6h12v12H6z',
  undo: 'M9 14L4 9l5-5 M4 9h10a6 6 0 0 1 0 12h-3',
  redo: 'M15 14l5-5-5-5 M20 9H10a6 6 0 0 0 0 12h3',
  layers: 'M12 3l9 5-9 5-9-5z M3 13l9 5 9-5',
  more: 'M5 12h.01 M12 12h.01 M19 12h.01',
  back: 'M15 5l-7 7 7 7',
  folder: 'M3 6h6l2 2h10v11H3z',
  sparkle: 'M12 3l2 6 6 2-6 2-2 6-2-6-6-2 6-2z',
  sync: 'M4 12a8 8 0 0 1 14-5l2 2 M20 4v5h-5 M20 12a8 8 0 0 1-14 5l-2-2 M4 20v-5h5',
  board: 'M4 4h16v12H4z M8 20h8 M12 16v4 M7 12l3-3 2 2 4-4',
  gear: 'M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6z M19 12l2-1-1-3-2 .2-1.3-1.3L17 5l-3-1-1 2h-2l-1-2-3 1 .2 2L5.9 8.2 4 8 3 11l2 1v0l-2 1 1 3 2-.2 1.3 1.3L7 19l3 1 1-2h2l1 2 3-1-.2-2 1.3-1.3 2 .3 1-3z',
  download: 'M12 4v11 M7 10l5 5 5-5 M5 20h14',
  edit: 'M4 20h4L19 9l-4-4L4 16z',
  close: 'M6 6l12 12 M18 6L6 18',
  star: 'M12 3l2.6 5.8 6.4.6-4.8 4.2 1.4 6.3L12 16.6 6.4 19.9l1.4-6.3L3 9.4l6.4-.6z',
};

export type IconName = keyof typeof PATHS;

export function icon(name: IconName): SVGSVGElement {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('class', 'vm-icon');
  svg.setAttribute('aria-hidden', 'true');
  const path = document.createElementNS(ns, 'path');
  path.setAttribute('d', PATHS[name]);
  svg.append(path);
  return svg;
}
