import type { BehaviourType } from '../params';

export const EIGHT: BehaviourType = {
  key: 'eight',
  label: '8 direcciones',
  icon: '✥',
  params: [
    { k: 'speed', l: 'Velocidad (px/s)', d: 300, min: 0 },
    { k: 'pad', l: 'Mando', d: 1, t: 's', o: ['Ninguno', 'Mando 1', 'Mando 2', 'Mando 3', 'Mando 4'] },
    { k: 'acc', l: 'Aceleración (px/s², 0 = instantánea)', d: 0, min: 0 },
    { k: 'dec', l: 'Deceleración (px/s², 0 = instantánea)', d: 0, min: 0 },
    { k: 'dirs', l: 'Direcciones', d: 0, t: 's', o: ['8 direcciones', '4 direcciones', 'Solo horizontal', 'Solo vertical'] },
    { k: 'ctl', l: 'Controles por defecto (flechas / WASD)', d: 1, t: 'b' },
  ],
};
