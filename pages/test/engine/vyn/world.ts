// A small world for expression tests: two types (Jugador, Enemigo ×3), a family, globals, an array
// and a dictionary.
import { createEmptyWorld, dataFromEntry, type VynContext, type VynInstance, type VynWorld } from '../../../src/engine/vyn';

export function inst(id: number, name: string, fields: Partial<VynInstance> = {}): VynInstance {
  return {
    id,
    uid: id,
    tid: 't' + (fields.tp ?? id),
    name,
    type: 'sprite',
    layer: 1,
    x: 0,
    y: 0,
    w: 120,
    h: 120,
    color: '#fff',
    iv: {},
    ...fields,
  } as VynInstance;
}

export function testWorld(overrides: Partial<VynWorld> = {}): VynWorld {
  const player = inst(1, 'Jugador', {
    x: 100,
    y: 200,
    w: 40,
    h: 60,
    rot: 30,
    text: 'hola',
    iv: { vidas: 3, Nombre: 'Ana', vivo: true },
    bhv: [
      { id: 50, t: 'platform', on: true, p: { speed: 330, jump: 650, gravity: 1500 } },
      { id: 51, t: 'eight', on: false, p: { speed: 200 } },
    ],
  });
  const enemies = [
    inst(2, 'Enemigo', { x: 10, fam: 9 }),
    inst(3, 'Enemigo', { x: 20, tp: 2, fam: 9 }),
    inst(4, 'Enemigo', { x: 30, tp: 2 }),
  ];
  const instances = [player, ...enemies];
  const types = [
    { key: 't1', name: 'Jugador' },
    { key: 't2', name: 'Enemigo' },
    { key: 't9', name: 'Malos', family: true },
  ];
  const W = createEmptyWorld({
    instances,
    typesByName: new Map(types.map((t) => [t.name, t])),
    typesByKey: new Map(types.map((t) => [t.key, t])),
    globals: new Map<string, unknown>([
      ['score', 7],
      ['Nombre', 'Zoe'],
      ['activo', true],
    ]),
    data: new Map([
      ['tabla', dataFromEntry({ id: 20, name: 'Tabla', kind: 'array', w: 3, h: 2, d: [1, 'dos', 3, 4, 5, 6] })],
      ['inventario', dataFromEntry({ id: 21, name: 'Inventario', kind: 'dict', e: [['espada', 1], ['escudo', 'roto']] })],
    ]),
    layerOf: () => ({ name: 'Juego', index: 0 }),
    motion: (i, b) => (i.id === 1 ? { vx: 3, vy: 4, onFloor: !b || b.t === 'platform' } : undefined),
    systemValue: (obj, key) => (obj === 'Mouse' && key === 'X' ? 123 : obj === 'Pad2' && key === 'Connected' ? 1 : 0),
    layoutName: 'Nivel 1',
    layoutWidth: 3000,
    layoutHeight: 1000,
    cameraX: 1000,
    cameraY: 500,
    dt: 0.016,
    time: 12.5,
    tickCount: 99,
    projectName: 'Demo',
    ...overrides,
  });
  W.liveInstances = (key) =>
    W.instances.filter((i) => !i.dead && (i.tid === key || (key === 't9' && i.fam === 9)));
  return W;
}

export function ctxOf(W: VynWorld = testWorld(), extra: Partial<VynContext> = {}): VynContext {
  return { W, sol: null, self: null, ...extra };
}
