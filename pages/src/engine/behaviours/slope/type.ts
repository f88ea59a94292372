import type { BehaviourType } from '../params';

export const SLOPE: BehaviourType = {
  key: 'slope',
  label: 'Pendiente (para Plataforma)',
  icon: '◢',
  params: [{ k: 'dir', l: 'Sentido', d: 0, t: 's', o: ['Sube hacia la derecha ◢', 'Sube hacia la izquierda ◣'] }],
};
