// The collision resolver and its boxes, shared by every movement behaviour.
export { BoxIndex, type Indexed } from './box_index';
export { overlaps, proxy, left, right, top, bottom, spanOverlap, polySpanAt, samplePoints, slopeSurface, finiteBox, type Box, type Proxy } from './boxes';
export { mover, moveX, moveY, surfaces, type Mover, type SlopeProxy, type Surfaces } from './resolver';
export { unstick, type Unstuck } from './unstick';
