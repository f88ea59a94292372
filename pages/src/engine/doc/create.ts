// New projects: the empty one and the starter game.

import { allocId, newEventId, newPid } from './ids';
import type { DocEvent, DocObject, Item, Layout, Project, Sheet } from './types';

export const DEFAULT_BG = '#2a2d3a';
export const DEFAULT_OBJECT_COLOR = '#7c5cff';

function baseProject(name: string): Project {
  const now = Date.now();
  return {
    pid: newPid(now),
    name: name || 'Sin nombre',
    next: 1,
    created: now,
    updated: now,
    version: '1.0.0',
    company: '',
    author: '',
    desc: '',
    layouts: [],
    sheets: [],
    vars: [],
    sounds: [],
    fps: 0,
    showFps: true,
    padMulti: false,
    padMax: 4,
    padDz: 15,
    fams: [],
    globals: [],
    data: [],
    tracks: [],
    menus: [],
    grid: { w: 32, h: 32 },
  };
}

/** Adds layout n with its own sheet "Eventos · Layout n" and one layer "Layer 0". */
function addLayout(doc: Project): Layout {
  const n = doc.layouts.length + 1;
  const sheet: Sheet = { id: allocId(doc), name: `Eventos · Layout ${n}`, events: [], inc: [] };
  const layerId = allocId(doc);
  const layout: Layout = {
    id: allocId(doc),
    name: `Layout ${n}`,
    w: 1920,
    h: 1080,
    bg: DEFAULT_BG,
    sheet: sheet.id,
    layers: [{ id: layerId, name: 'Layer 0', vis: true, lock: false, px: 100, py: 100 }],
    active: layerId,
    objects: [],
  };
  doc.sheets.push(sheet);
  doc.layouts.push(layout);
  return layout;
}

export function createEmptyProject(name: string): Project {
  const doc = baseProject(name);
  addLayout(doc);
  return doc;
}

/** A sprite with the default "Idle" animation and the full-rectangle hitbox. */
function sprite(doc: Project, layout: Layout, name: string, x: number, y: number, color = DEFAULT_OBJECT_COLOR): DocObject {
  const animId = allocId(doc);
  return {
    id: allocId(doc),
    name,
    type: 'sprite',
    layer: layout.active,
    x,
    y,
    w: 120,
    h: 120,
    color,
    rot: 0,
    op: 100,
    ivars: [],
    bhv: [],
    anims: [{ id: animId, name: 'Idle', fps: 8, loop: true, frames: [] }],
    cur: animId,
    hb: [
      {
        id: allocId(doc),
        name: 'Hitbox 1',
        pts: [
          { x: -0.5, y: -0.5 },
          { x: 0.5, y: -0.5 },
          { x: 0.5, y: 0.5 },
          { x: -0.5, y: 0.5 },
        ],
      },
    ],
    ips: [],
  };
}

const item = (id: string, p: Record<string, unknown>, o?: number): Item => (o === undefined ? { id, p } : { id, o, p });
const event = (conds: Item[], acts: Item[], subs: DocEvent[] = []): DocEvent => ({
  id: newEventId(),
  conds,
  acts,
  subs,
});

export function createStarterProject(name: string): Project {
  const doc = baseProject(name);
  const layout = addLayout(doc);
  const score = { id: allocId(doc), name: 'score', type: 'number' as const, v: '0' };
  doc.vars.push(score);
  const player = sprite(doc, layout, 'Jugador', 300, 540);
  const goal = sprite(doc, layout, 'Meta', 1500, 540, '#35d0a5');
  const board: DocObject = {
    id: allocId(doc),
    name: 'Marcador',
    type: 'text',
    layer: layout.active,
    x: 960,
    y: 100,
    w: 600,
    h: 80,
    color: '#ffffff',
    rot: 0,
    op: 100,
    text: 'Puntos: {score}',
    size: 56,
    ivars: [],
    bhv: [],
  };
  layout.objects.push(player, goal, board);
  const arrow = (key: string, vx: number, vy: number) =>
    event([item('keyDown', { key })], [item('move', { vx: String(vx), vy: String(vy) }, player.id)]);
  // Choices are stored as the index of the option: 5 is "≥" in = ≠ < > ≤ ≥.
  const win = event(
    [item('cmpVar', { var: score.id, op: 5, value: '1' })],
    [item('setText', { text: '¡Ganaste! Puntos: {score}' }, board.id)],
  );
  const reach = event(
    [item('hits', { other: goal.id, hbA: 0, hbB: 0 }, player.id)],
    [
      item('addVar', { var: score.id, value: '1' }),
      item('destroy', { all: 0 }, goal.id),
      item('log', { text: '¡Llegaste a la Meta!' }),
    ],
    [win],
  );
  const sheet = doc.sheets.find((s) => s.id === layout.sheet)!;
  sheet.events.push(
    arrow('ArrowLeft', -400, 0),
    arrow('ArrowRight', 400, 0),
    arrow('ArrowUp', 0, -400),
    arrow('ArrowDown', 0, 400),
    reach,
  );
  return doc;
}
