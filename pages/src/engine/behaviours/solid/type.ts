import type { BehaviourType } from '../params';

export const SOLID: BehaviourType = {
  key: 'solid',
  label: 'Sólido',
  icon: '▩',
  params: [
    { k: 'grab', l: 'Pared agarrable (saltos y deslizamientos de pared)', d: 1, t: 'b' },
    { k: 'scal', l: 'Se trepa con ↑', d: 0, t: 'b', parent: 'grab' },
  ],
};
