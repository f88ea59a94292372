import type { BehaviourType } from '../params';

export const LADDER: BehaviourType = { key: 'ladder', label: 'Escalera (para Plataforma)', icon: '🪜', params: [] };
