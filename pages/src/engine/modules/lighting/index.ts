// Lighting and shadows: the layout's darkness, lights with glow, flicker, pulse and cones, shadows
// from shadow casters, solid objects and solid tiles, and self-lit objects. The pass itself is
// drawn by the scene drawing (render/lighting.ts) from the frame this module plans.
import type { EngineModule } from '../../runtime';
import { solidTileRects } from '../tilemaps';
import { lightingDefs } from './defs';
import { normaliseLighting } from './settings';

// Solid tile rectangles block lights that ask for solids; tilemaps keep them merged and cached.
export const tileRects = solidTileRects;

const defs = lightingDefs(tileRects);

export const lightingModule: EngineModule = {
  id: 'lighting',
  conditions: defs.conditions,
  actions: defs.actions,
  normalise: [normaliseLighting],
};

export { LIGHT, BRIGHT, SHADOW_CASTER, LIGHTING_BEHAVIOURS, LIGHT_COLOUR, lightColour, newParams } from './behaviours';
export { DEFAULT_LIGHT, RES_CHOICES, readSettings, ensureSettings, normaliseLighting, type LightSettings } from './settings';
export { baseColour, darknessAt, hexToRgb, rgbToHex, startFade, newDarkness, type Darkness, type Rgb } from './darkness';
export { activeLights, cullLights, lightFactor, inCone, shine, type ActiveLight, type LayerCam } from './lights';
export { gatherBlockers, type Box, type Blockers, type TileRects } from './occluders';
export {
  blocked, groupOccluders, nearOccluders, occluderBox, occluderSignature, outlineEdges, shadowShape, visibilityPolygon, SAMPLES,
  type Occluder, type Polygon, type Segment, type ShadowShape,
} from './shadows';
export { darknessOf, firstBrightLayer, lightingFrame, planLighting, settingsOf, withShadows, type LightingFrame, type LightingPlan, type LitLight } from './frame';
export { CONE_WEDGES, gradientStops } from './shape';
