// The built-in example tileset, drawn once by the page into a 256 × 64 canvas: 8 × 2 tiles of
// 32 × 32 (earth with grass, earth, stone, bricks, planks, sand, ice, metal; water, lava, spikes,
// ladder, bush, cloud, coin, door).
import { EXAMPLE_H, EXAMPLE_TILE as T, EXAMPLE_W } from '../modules/tilemaps';

type Ctx = CanvasRenderingContext2D;

function box(ctx: Ctx, x: number, y: number, w: number, h: number, fill: string): void {
  ctx.fillStyle = fill;
  ctx.fillRect(x, y, w, h);
}

function earth(ctx: Ctx, x: number, y: number): void {
  box(ctx, x, y, T, T, '#7a4a26');
  for (const [dx, dy] of [[5, 8], [20, 5], [12, 19], [26, 24], [4, 27], [17, 13]]) box(ctx, x + dx, y + dy, 3, 2, '#5e3719');
}

function bricks(ctx: Ctx, x: number, y: number, fill: string, mortar: string, rows: number): void {
  box(ctx, x, y, T, T, mortar);
  const h = T / rows;
  for (let r = 0; r < rows; r++) {
    const off = r % 2 ? -h : 0;
    for (let c = off; c < T; c += 2 * h) box(ctx, x + Math.max(0, c) + 1, y + r * h + 1, Math.min(2 * h - 2, T - Math.max(0, c) - 1), h - 2, fill);
  }
}

const painters: ((ctx: Ctx, x: number, y: number) => void)[] = [
  (ctx, x, y) => {
    earth(ctx, x, y);
    box(ctx, x, y, T, 9, '#4caf3a');
    for (let i = 0; i < T; i += 4) box(ctx, x + i, y + 9, 2, 3, '#4caf3a');
    box(ctx, x, y, T, 2, '#7ddc5a');
  },
  earth,
  (ctx, x, y) => bricks(ctx, x, y, '#9aa0a8', '#5c6068', 2),
  (ctx, x, y) => bricks(ctx, x, y, '#b5432f', '#d9cbb8', 4),
  (ctx, x, y) => {
    box(ctx, x, y, T, T, '#a8733c');
    for (let r = 0; r < 4; r++) box(ctx, x, y + r * 8 + 7, T, 1, '#6e4520');
    for (const [dx, dy] of [[6, 2], [24, 10], [12, 18], [28, 26]]) box(ctx, x + dx, y + dy, 1, 5, '#6e4520');
  },
  (ctx, x, y) => {
    box(ctx, x, y, T, T, '#e3c77a');
    for (const [dx, dy] of [[4, 6], [18, 3], [10, 15], [25, 19], [6, 26], [20, 28]]) box(ctx, x + dx, y + dy, 2, 2, '#c8a95a');
  },
  (ctx, x, y) => {
    box(ctx, x, y, T, T, '#a9dcf2');
    box(ctx, x + 4, y + 4, 10, 2, '#e8f7fd');
    box(ctx, x + 18, y + 16, 8, 2, '#e8f7fd');
    box(ctx, x, y + T - 3, T, 3, '#7fc1de');
  },
  (ctx, x, y) => {
    box(ctx, x, y, T, T, '#7d858e');
    box(ctx, x + 1, y + 1, T - 2, T - 2, '#959ea8');
    for (const [dx, dy] of [[4, 4], [T - 7, 4], [4, T - 7], [T - 7, T - 7]]) box(ctx, x + dx, y + dy, 3, 3, '#5b626a');
  },
  (ctx, x, y) => {
    box(ctx, x, y, T, T, '#2f74c8');
    for (let i = 0; i < T; i += 8) box(ctx, x + i, y + 4, 5, 2, '#7fb2ee');
    box(ctx, x + 6, y + 18, 8, 2, '#5a95e0');
  },
  (ctx, x, y) => {
    box(ctx, x, y, T, T, '#d8401c');
    box(ctx, x + 3, y + 5, 9, 4, '#ffb02e');
    box(ctx, x + 17, y + 16, 10, 4, '#ffb02e');
    box(ctx, x + 8, y + 25, 6, 3, '#ffd45a');
  },
  (ctx, x, y) => {
    ctx.fillStyle = '#c9ced6';
    for (let i = 0; i < 4; i++) {
      ctx.beginPath();
      ctx.moveTo(x + i * 8, y + T);
      ctx.lineTo(x + i * 8 + 4, y + 10);
      ctx.lineTo(x + i * 8 + 8, y + T);
      ctx.fill();
    }
  },
  (ctx, x, y) => {
    box(ctx, x + 5, y, 4, T, '#8b5a2b');
    box(ctx, x + T - 9, y, 4, T, '#8b5a2b');
    for (let r = 3; r < T; r += 8) box(ctx, x + 9, y + r, T - 18, 3, '#b07a40');
  },
  (ctx, x, y) => {
    ctx.fillStyle = '#2e8b3a';
    for (const [cx, cy, r] of [[10, 22, 10], [22, 22, 10], [16, 14, 10]]) {
      ctx.beginPath();
      ctx.arc(x + cx, y + cy, r, 0, Math.PI * 2);
      ctx.fill();
    }
  },
  (ctx, x, y) => {
    ctx.fillStyle = '#f4f7fb';
    for (const [cx, cy, r] of [[9, 20, 7], [17, 15, 9], [25, 20, 7]]) {
      ctx.beginPath();
      ctx.arc(x + cx, y + cy, r, 0, Math.PI * 2);
      ctx.fill();
    }
  },
  (ctx, x, y) => {
    ctx.fillStyle = '#f5c518';
    ctx.beginPath();
    ctx.arc(x + 16, y + 16, 10, 0, Math.PI * 2);
    ctx.fill();
    box(ctx, x + 14, y + 10, 4, 12, '#c99a06');
  },
  (ctx, x, y) => {
    box(ctx, x + 4, y + 2, T - 8, T - 2, '#6b3e1e');
    box(ctx, x + 7, y + 5, T - 14, T - 5, '#8f5a2f');
    box(ctx, x + T - 12, y + 17, 3, 3, '#f5c518');
  },
];

let canvas: HTMLCanvasElement | null = null;

// The example tileset's canvas, drawn on first use.
export function exampleTileset(): HTMLCanvasElement {
  if (canvas) return canvas;
  const c = document.createElement('canvas');
  c.width = EXAMPLE_W;
  c.height = EXAMPLE_H;
  const ctx = c.getContext('2d');
  if (ctx) painters.forEach((paint, n) => paint(ctx, (n % 8) * T, Math.floor(n / 8) * T));
  canvas = c;
  return c;
}
