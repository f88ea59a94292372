// The light's shape as numbers: the radial gradient's stops for an edge softness, and the three
// wedges a cone is drawn with. The canvas work that uses them lives in the scene drawing.

// [offset, alpha share] pairs of the radial gradient from the centre (0) to the radius (1).
export function gradientStops(soft: number): [number, number][] {
  const s = Number.isFinite(soft) ? Math.min(1, Math.max(0, soft)) : 0.6;
  const c = (1 - s) * 0.5;
  return [[0, 1], [c, 0.95], [c + 0.35 * (1 - c), 0.5], [c + 0.7 * (1 - c), 0.15], [1, 0]];
}

// Share of the cone angle and alpha of each wedge of a cone light.
export const CONE_WEDGES: readonly [number, number][] = [[1, 0.45], [0.82, 0.3], [0.64, 0.25]];
