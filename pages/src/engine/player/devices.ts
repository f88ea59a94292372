// The browser's game pads and touch screen, fed to the pads and touch modules each frame; rumble
// and vibration requests from the game played back through the Gamepad and Vibration APIs.
import { BUTTONS, devicesOf, feedPads, takeRumbles, type PadReading, type Rumble } from '../modules/pads';
import { takeVibrations, touchInput } from '../modules/touch';
import type { RunState } from '../runtime';

interface Actuator {
  playEffect?: (kind: string, params: { duration: number; strongMagnitude: number; weakMagnitude: number }) => Promise<unknown>;
  reset?: () => Promise<unknown>;
}

const HOLD_MS = 1000; // a held rumble is renewed every second until stopped

function reading(g: Gamepad): PadReading {
  return {
    id: g.id,
    axes: [g.axes[0] ?? 0, g.axes[1] ?? 0, g.axes[2] ?? 0, g.axes[3] ?? 0],
    buttons: BUTTONS.map((_, k) => g.buttons[k]?.value ?? 0),
    vibration: !!(g as Gamepad & { vibrationActuator?: Actuator }).vibrationActuator?.playEffect,
  };
}

export class DeviceFeed {
  private held = new Map<number, Rumble>(); // player → held rumble
  private renewAt = 0;

  // Called once per frame before the tick.
  poll(rs: RunState, now: number): void {
    let list: (Gamepad | null)[] = [];
    try {
      if (typeof navigator.getGamepads === 'function') list = navigator.getGamepads();
    } catch {
      // A page where pads are not allowed (a permissions policy) plays without them.
    }
    const readings = new Map<number, PadReading>();
    for (const g of list) if (g && g.connected) readings.set(g.index, reading(g));
    feedPads(rs, readings);
    this.play(rs, list, now);
  }

  private play(rs: RunState, list: (Gamepad | null)[], now: number): void {
    const byIndex = new Map([...list].filter((g): g is Gamepad => !!g && g.connected).map((g) => [g.index, g]));
    const rumble = (r: Rumble, ms: number) => {
      for (const dev of devicesOf(rs, r.player)) this.rumble(byIndex.get(dev), r.strong, r.weak, ms);
    };
    for (const r of takeRumbles(rs)) {
      if (r.hold) this.held.set(r.player, r);
      else this.held.delete(r.player);
      rumble(r, r.hold ? HOLD_MS : r.seconds * 1000);
    }
    if (this.held.size && now >= this.renewAt) {
      this.renewAt = now + HOLD_MS - 100;
      for (const r of this.held.values()) rumble(r, HOLD_MS);
    }
    const ms = takeVibrations(rs);
    if (ms.length && typeof navigator.vibrate === 'function') navigator.vibrate(ms[ms.length - 1]);
  }

  private rumble(pad: Gamepad | undefined, strong: number, weak: number, ms: number): void {
    const act = (pad as (Gamepad & { vibrationActuator?: Actuator }) | undefined)?.vibrationActuator;
    if (!act?.playEffect) return;
    const done = ms <= 0 || (strong === 0 && weak === 0) ? act.reset?.() : act.playEffect('dual-rumble', { duration: ms, strongMagnitude: strong, weakMagnitude: weak });
    done?.catch(() => undefined); // a pad that refuses is just silent
  }
}

// Touch pointers on the canvas. A touch on an on-screen control does not also act as a mouse
// click; other touches keep the browser's mouse emulation (tapping objects still clicks them).
type PointerType = 'pointerdown' | 'pointermove' | 'pointerup' | 'pointercancel';

export function listenTouches(
  canvas: HTMLCanvasElement, rs: () => RunState, toView: (e: PointerEvent) => { x: number; y: number },
  on: (type: PointerType, fn: (e: PointerEvent) => void) => void,
): void {
  if (typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches) touchInput.device(rs());
  canvas.style.touchAction = 'none';
  on('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    const p = toView(e);
    if (touchInput.down(rs(), e.pointerId, p.x, p.y)) e.preventDefault();
  });
  on('pointermove', (e) => {
    if (e.pointerType !== 'touch') return;
    const p = toView(e);
    touchInput.move(rs(), e.pointerId, p.x, p.y);
  });
  const end = (e: PointerEvent) => {
    if (e.pointerType === 'touch') touchInput.up(rs(), e.pointerId);
  };
  on('pointerup', end);
  on('pointercancel', end);
}
