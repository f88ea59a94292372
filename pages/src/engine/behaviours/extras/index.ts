// The extra behaviours' shared step, records and helpers (each behaviour lives in its own folder).
export { extrasModule, extrasStep, stepKind } from './step';
export { anyKind, recFor, recordsOf, recOf, raise, fired, setParam, showVelocity, type ExtraKind, type Rec, type StepContext } from './records';
export { eachRec, filterRec, recTest, typeParam, nearestOf, alive } from './picking';
export { angleDiff, angleTo, turnTowards, segmentHitsBox, RAD } from './geometry';
export { blockedAt, slide, obstacleBoxes, solidBoxes } from './solids';
