// Órbita: the point of an ellipse at an angle. Pure.
const RAD = Math.PI / 180;

// Angle `a` (degrees) on an ellipse of radii rx, ry turned by `off` degrees around (cx, cy).
export function orbitPoint(cx: number, cy: number, a: number, rx: number, ry: number, off: number): { x: number; y: number } {
  const ca = Math.cos(a * RAD), sa = Math.sin(a * RAD), co = Math.cos(off * RAD), so = Math.sin(off * RAD);
  const ex = ca * rx, ey = sa * ry;
  return { x: cx + ex * co - ey * so, y: cy + ex * so + ey * co };
}
