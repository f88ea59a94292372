// The built-in example tileset: 8 × 2 tiles of 32 × 32 drawn by the page, so a new tilemap can be
// painted at once. A tilemap without an image of its own (`tsImg`) shows it.
export const EXAMPLE_TILE = 32;
export const EXAMPLE_COLS = 8;
export const EXAMPLE_ROWS = 2;
export const EXAMPLE_W = EXAMPLE_TILE * EXAMPLE_COLS;
export const EXAMPLE_H = EXAMPLE_TILE * EXAMPLE_ROWS;
export const EXAMPLE_SOLIDS: readonly number[] = [0, 1, 2, 3, 4, 5, 6, 7];
export const EXAMPLE_NAMES: readonly string[] = [
  'tierra con hierba', 'tierra', 'bloques de piedra', 'ladrillos rojos', 'tablones de madera', 'arena', 'hielo',
  'placa de metal remachada', 'agua', 'lava', 'pinchos', 'escalera', 'arbusto', 'nube', 'moneda', 'puerta',
];
