// Scene drawing into a canvas, shared by the player and the layout editor.
export { drawRun, viewScale, loadImage, imageSettled } from './draw';
export { drawOutlines } from './outlines';
export { drawTilemap, viewOfContext, tilesetOf, tilesetGrid, type Tileset, type TilemapLike } from './tilemap';
export { exampleTileset } from './tileset_example';
