import type { BehaviourType } from '../params';

export const BULLET: BehaviourType = {
  key: 'bullet',
  label: 'Proyectil',
  icon: '➹',
  params: [
    { k: 'speed', l: 'Velocidad (px/s)', d: 400, min: 0 },
    { k: 'angle', l: 'Ángulo (grados)', d: 0 },
    { k: 'acc', l: 'Aceleración (px/s²)', d: 0 },
    { k: 'grav', l: 'Gravedad (px/s²)', d: 0 },
    { k: 'bounce', l: 'Rebota en sólidos', d: 0, t: 'b' },
  ],
};
