// Tilemaps (`tilemap` objects): grids of tiles cut from one tileset image, with solid tiles merged
// into rectangles for the movement behaviours, collision conditions and lights.
import type { EngineModule } from '../../runtime';
import { defs, functions } from './defs';
import { normaliseTilemaps } from './document';
import { gridOf } from './grid';
import { isTilemap, tilemapShapes, tilemapSolidBoxes } from './solids';

export const tilemapsModule: EngineModule = {
  id: 'tilemaps',
  conditions: defs.conditions,
  actions: defs.actions,
  functions,
  normalise: [normaliseTilemaps],
  shapes: { tilemap: tilemapShapes },
  // Headless dumps show a map's size and how many merged solid rectangles it has.
  inspect: (_rs, inst) => {
    if (!isTilemap(inst)) return {};
    const g = gridOf(inst.tm ?? (inst.tm = {}));
    return { cols: g.cols, rows: g.rows, solids: tilemapSolidBoxes(inst).length };
  },
};

export { solidTileRects, tilemapSolidBoxes, liveTilemaps, bumpGrid, gridVersion, isTilemap, type TileBox } from './solids';
export { readGrid, gridOf, getCell, setCell, cellAt, tileAt, isSolid, setSolid, clampSize, clampInt, gridLeft, gridTop, EMPTY, TILE_MIN, TILE_MAX, type TileGrid } from './grid';
export { mergeSolidCells, solidTest, type CellRect } from './merge';
export { lineCells, rectCells, floodRegion, paintCells, LINE_MAX_STEPS, FILL_MAX_CELLS } from './paint';
export { initTilemap, normaliseTilemap, resizeTilemap, useExampleTileset, useImportedTileset, isTilesetImage, newGrid, fitObject, TILEMAP_COLOR } from './document';
export { EXAMPLE_COLS, EXAMPLE_ROWS, EXAMPLE_TILE, EXAMPLE_W, EXAMPLE_H, EXAMPLE_NAMES, EXAMPLE_SOLIDS } from './example';
export { NO_TILEMAP } from './defs';
