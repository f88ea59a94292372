// The event runtime: everything outside this folder (modules, behaviours, the player, the scene
// drawing, the editor, the command line) reaches the runtime through this file.
export type * from './types';
export { PHASES } from './types';

// Extending: modules, definitions, slots, the catalogue.
export {
  Definitions, slot, slotOf, CONDITION_CATEGORIES, ACTION_CATEGORIES,
  type ActionEntry, type ActionRun, type ConditionEntry, type ConditionRun, type DefInput, type Definition,
  type DrawSurface, type FrameTime, type EngineModule, type GameReporter, type InstanceInspector, type ModuleFunction, type ObjectDrawer, type ParamDef, type ScreenDrawer, type SystemValue, type VisibleArea,
} from './module';
export { buildCatalogue, byCategory, listCatalogue, type Catalogue, type CatalogueListing } from './catalogue_build';
export { CORE_MODULES, OPERATORS, operator, compare, truthyParam, globalName, ivarName, P, refPoint } from './catalogue';

// Starting and running a game.
export { startGame, type StartOptions } from './start';
export { createGame, startLayout, layoutById, convertTyped, ivarDefsOf, emptyInput, type GameOptions } from './state';
export { tick, coreStep, frameCap, skipFrame, inOwnHitStop, MAX_DT } from './step';
export { runHeadless, startHeadless, applyInput, summarise, resolveLayout, type HeadlessOptions, type HeadlessResult, type InputStep } from './headless';
export { checkLayout } from './check';
export { compileLayout, PAUSE_CONDITIONS, type CompileInput } from './compile';
export { VIEW_W, VIEW_H, MAX_INSTANCES, HUD_KEEP, WARNINGS_KEEP } from './limits';
export { hudMessage, warn } from './messages';

// Helpers conditions and actions use.
export { ctxOf, field, numOf, num, text, textField, idParam, picked, filter, pickOnly, forEachPicked } from './picking';
export { fieldValue, textFieldValue, interpolate, compareValues, toNumber } from './expr';
export { spawn } from './spawn';
export { markDead } from './life';
export { instanceSubset, carries, withBehaviours } from './subsets';
export { callUserFunction, MAX_CALL_DEPTH } from './events';
export { mulberry32, randomSeed, type Rng } from './random';
export { currentFrame, worldShape, shapesTouch, touchingPairs, pointInPoly, type Shape, type Poly } from './collision';

// Input and the view (used by the player and the scene drawing).
export { keyDown, keyUp, pointerMove, mouseDown, mouseUp, doubleClick, wheel, typedChar } from './input';
export { viewToLayer, layerCamera, isFixed, unapplyEffects, type Point } from './pointer';
export { viewPlan, isFar, type LayerView } from './view';
export { fadeLayers } from './layer_fades';
export { scrollTarget, scrollPoint, approachPoint } from './camera';
