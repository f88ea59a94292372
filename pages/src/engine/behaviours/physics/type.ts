import type { BehaviourType } from '../params';

export const PHYSICS: BehaviourType = {
  key: 'physics',
  label: 'Física',
  icon: '⚽',
  params: [
    { k: 'gravity', l: 'Gravedad (px/s²)', d: 1200, min: 0 },
    { k: 'bounce', l: 'Rebote (0–1)', d: 0.4, min: 0, max: 1 },
    { k: 'friction', l: 'Fricción (velocidad que queda por fotograma, 0–1)', d: 0.99, min: 0, max: 1 },
    { k: 'mass', l: 'Masa', d: 1, min: 0.001 },
    { k: 'collide', l: 'Choca con otros objetos con Física (intercambian movimiento)', d: 0, t: 'b' },
    { k: 'drag', l: 'Resistencia del aire (por segundo)', d: 0, min: 0 },
    { k: 'maxspd', l: 'Velocidad máxima (0 = sin límite)', d: 0, min: 0 },
    { k: 'roll', l: 'Rueda al moverse', d: 0, t: 'b' },
    { k: 'adamp', l: 'Frenado del giro (por segundo)', d: 1, min: 0 },
  ],
};
