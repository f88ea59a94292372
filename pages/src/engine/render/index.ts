// Scene drawing into a canvas, shared by the player and the layout editor.
export { drawRun, viewScale, loadImage, imageSettled } from './draw';
export { drawOutlines } from './outlines';
