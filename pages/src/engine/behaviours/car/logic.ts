// Coche: speed along the car's angle from accelerator, brake and friction; steering that needs
// speed. Pure.

export interface CarInput {
  gas: boolean;
  brake: boolean;
  left: boolean;
  right: boolean;
}

export interface CarParams {
  speed: number; // top speed forwards (px/s); reverse tops at half of it
  acc: number;
  dec: number; // braking
  fric: number; // slowing down without pedals
  steer: number; // degrees per second at full steering speed
}

// Steering reaches its full rate at this speed, so a car standing still does not turn.
const FULL_STEER = 100;

export function carSpeed(v: number, input: CarInput, p: CarParams, dt: number): number {
  if (input.gas && !input.brake) return Math.min(p.speed, v + p.acc * dt);
  if (input.brake && !input.gas) {
    if (v > 0) return Math.max(0, v - p.dec * dt);
    return Math.max(-p.speed / 2, v - p.acc * dt);
  }
  const slow = p.fric * dt;
  return Math.abs(v) <= slow ? 0 : v - Math.sign(v) * slow;
}

export function carTurn(v: number, input: CarInput, p: CarParams, dt: number): number {
  const dir = (input.right ? 1 : 0) - (input.left ? 1 : 0);
  if (dir === 0 || v === 0) return 0;
  return dir * p.steer * dt * Math.min(1, Math.abs(v) / FULL_STEER) * Math.sign(v);
}
