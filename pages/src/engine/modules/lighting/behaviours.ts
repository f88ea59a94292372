// The three lighting behaviours an object can carry: a light, its own brightness (not dimmed by
// the darkness) and a shadow caster. Colours are text and read apart from the numeric parameters.
import { readParams, type BehaviourType } from '../../behaviours';
import { isColour } from './settings';

export const LIGHT_COLOUR = '#ffc266';

export const LIGHT: BehaviourType = {
  key: 'light',
  label: 'Light (luz con halo)',
  icon: '💡',
  params: [
    { k: 'on', l: 'Encendida', d: 1, t: 'b' },
    { k: 'mode', l: 'Modo', d: 2, t: 's', o: ['Ilumina la oscuridad', 'Resplandor', 'Ambos'] },
    { k: 'radius', l: 'Radio (px)', d: 260, min: 1 },
    { k: 'inten', l: 'Intensidad %', d: 100, min: 0 },
    { k: 'soft', l: 'Suavidad del borde %', d: 60, min: 0, max: 100 },
    { k: 'glow', l: 'Resplandor %', d: 40, min: 0, max: 300 },
    { k: 'flick', l: 'Parpadeo %', d: 0, min: 0, max: 100 },
    { k: 'fspeed', l: 'Velocidad del parpadeo', d: 8, min: 0 },
    { k: 'pulse', l: 'Pulso %', d: 0, min: 0, max: 100 },
    { k: 'pper', l: 'Periodo del pulso (s)', d: 2, min: 0 },
    { k: 'cone', l: 'Cono (°)', d: 360, min: 1, max: 360 },
    { k: 'dir', l: 'Dirección (°)', d: 0 },
    { k: 'offx', l: 'Desplazamiento X (px)', d: 0 },
    { k: 'offy', l: 'Desplazamiento Y (px)', d: 0 },
    { k: 'shadow', l: 'Sombras', d: 0, t: 's', o: ['Ninguna', 'Las bloquean los Shadow Caster', 'Shadow Caster y sólidos'] },
  ],
};

export const BRIGHT: BehaviourType = {
  key: 'bright',
  label: 'Brillo propio (no se oscurece)',
  icon: '✨',
  params: [{ k: 'lvl', l: 'Brillo %', d: 100, min: 0, max: 100 }],
};

export const SHADOW_CASTER: BehaviourType = {
  key: 'shadowc',
  label: 'Shadow Caster (bloquea la luz)',
  icon: '🌑',
  params: [
    { k: 'pad', l: 'Crecer (px)', d: 0 },
    { k: 'soft', l: 'Borde', d: 0, t: 's', o: ['Duro', 'Suave constante', 'Suave proporcional'] },
    { k: 'sp', l: 'Suavidad %', d: 50, min: 0, max: 100 },
  ],
};

export const LIGHTING_BEHAVIOURS: readonly BehaviourType[] = [LIGHT, BRIGHT, SHADOW_CASTER];

export function lightColour(p: unknown): string {
  const c = p && typeof p === 'object' ? (p as Record<string, unknown>).color : undefined;
  return isColour(c) ? c.trim().toLowerCase() : LIGHT_COLOUR;
}

// The `p` of a newly added lighting behaviour.
export function newParams(type: BehaviourType): Record<string, number | string> {
  const out: Record<string, number | string> = readParams(type, {}, {});
  if (type === LIGHT) out.color = LIGHT_COLOUR;
  return out;
}
