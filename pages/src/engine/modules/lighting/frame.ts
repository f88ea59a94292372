// What the lighting pass draws this frame, decided without a canvas: the plan (whether there is a
// pass, where among the layers and with darkness or glow only), the darkness, the lights that
// reach the view and the shadow shape of each. Shadow shapes are cached per light while its
// rounded position, radius and occluders stay the same.
import { slot, slotOf, type Inst, type RunState } from '../../runtime';
import { darknessAt, newDarkness, type Darkness, type Rgb } from './darkness';
import { activeLights, cullLights, lightBehaviour, type ActiveLight, type LayerCam } from './lights';
import { gatherBlockers, type TileRects } from './occluders';
import { readSettings, type LightSettings } from './settings';
import { nearOccluders, occluderSignature, shadowShape, type Occluder, type ShadowShape } from './shadows';

export interface LightingPlan {
  first: number; // index in rs.layers of the first layer that is not darkened (length: none)
  dark: boolean; // darkness plan; false = glow only
}

const DARKNESS = slot<Darkness>(newDarkness);
const SHAPES = slot(() => new WeakMap<Inst, { key: string; shape: ShadowShape }>());

export const darknessOf = (rs: RunState): Darkness => slotOf(rs, DARKNESS);

export function settingsOf(rs: RunState): LightSettings | null {
  const raw = (rs.layout as { light?: unknown }).light;
  return raw && typeof raw === 'object' && !Array.isArray(raw) ? readSettings(raw) : null;
}

const isFixedLayer = (l: { px: number; py: number }): boolean => Number(l.px) === 0 && Number(l.py) === 0;

// Index of the first layer left bright: the one above the `above` layer, or else the first of
// the fixed (parallax 0/0) layers at the top.
export function firstBrightLayer(layers: readonly { id: number; px: number; py: number }[], above: number): number {
  if (above) {
    const i = layers.findIndex((l) => l.id === above);
    if (i >= 0) return i + 1;
  }
  let first = layers.length;
  while (first > 0 && isFixedLayer(layers[first - 1])) first--;
  return first;
}

function someGlow(rs: RunState): boolean {
  for (const inst of rs.instances) {
    if (inst.dead || inst.gone) continue;
    const b = lightBehaviour(inst);
    if (b && Number(b.p?.on ?? 1) !== 0 && Number(b.p?.mode ?? 2) !== 0) return true;
  }
  return false;
}

export function planLighting(rs: RunState): LightingPlan | null {
  const s = settingsOf(rs);
  if (s && s.on) return { first: firstBrightLayer(rs.layers, s.above), dark: true };
  if (someGlow(rs)) return { first: firstBrightLayer(rs.layers, s ? s.above : 0), dark: false };
  return null;
}

export interface LitLight extends ActiveLight {
  shape: ShadowShape; // null: drawn whole
}

export interface LightingFrame {
  plan: LightingPlan;
  lvl: number;
  col: Rgb;
  lights: LitLight[];
}

const round = (v: number): number => Math.round(v);

function shapeFor(rs: RunState, l: ActiveLight, near: Occluder[]): ShadowShape {
  const cache = slotOf(rs, SHAPES);
  const key = `${round(l.x)},${round(l.y)},${round(l.reach)}|${occluderSignature(near)}`;
  const hit = cache.get(l.inst);
  if (hit && hit.key === key) return hit.shape;
  const shape = shadowShape(round(l.x), round(l.y), round(l.reach), near);
  cache.set(l.inst, { key, shape });
  return shape;
}

// Shadows of each light: what blocks it near its square, by its `shadow` setting.
export function withShadows(rs: RunState, lights: ActiveLight[], shadowsOn: boolean, tileRects?: TileRects): LitLight[] {
  const casting = shadowsOn && lights.some((l) => l.shadow > 0);
  const blockers = casting ? gatherBlockers(rs, tileRects) : null;
  // Gathered once per frame for every light.
  const withSolids = blockers && blockers.solids.length ? [...blockers.casters, ...blockers.solids] : blockers?.casters;
  return lights.map((l) => {
    if (!blockers || l.shadow <= 0) return { ...l, shape: null };
    const near = nearOccluders(l.shadow >= 2 ? withSolids! : blockers.casters, l.x, l.y, l.reach);
    return { ...l, shape: near.length ? shapeFor(rs, l, near) : null };
  });
}

export function lightingFrame(rs: RunState, plan: LightingPlan, cams: ReadonlyMap<number, LayerCam>, tileRects?: TileRects): LightingFrame {
  const s = settingsOf(rs);
  const d = darknessAt(darknessOf(rs), s ? s.lvl : 0, s ? s.amb : '#000000', rs.clock.time);
  const shown = cullLights(activeLights(rs), cams, s ? s.max : 48);
  return { plan, lvl: d.lvl, col: d.col, lights: withShadows(rs, shown, s ? s.sh !== 0 : true, tileRects) };
}
