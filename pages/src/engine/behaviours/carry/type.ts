import type { BehaviourType } from '../params';

export const CARRY: BehaviourType = {
  key: 'carry',
  label: 'CarryPlayer (plataforma que lleva objetos)',
  icon: '⛴',
  params: [
    { k: 'who', l: 'Lleva a', d: 0, t: 's', o: ['Objetos con Plataforma', 'Plataforma, 8 direcciones y Física', 'Cualquier objeto con comportamientos'] },
    { k: 'tol', l: 'Tolerancia (px)', d: 4, min: 1 },
    { k: 'grab', l: 'Pared agarrable (saltos y deslizamientos de pared)', d: 1, t: 'b' },
    { k: 'scal', l: 'Se trepa con ↑', d: 0, t: 'b', parent: 'grab' },
  ],
};
