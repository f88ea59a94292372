import type { BehaviourType } from '../params';

export const JUMPTHRU: BehaviourType = { key: 'jumpthru', label: 'Jump-thru (se atraviesa desde abajo)', icon: '⤒', params: [] };
