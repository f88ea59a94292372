// Plays a project in a canvas: sizing, input listeners, the animation-frame loop with its
// frame-rate cap and time-step clamp, drawing and the HUD line.
import type { Project } from '../doc';
import { stopGameAudio } from '../modules/audio';
import { useSaveBackend } from '../modules/saves';
import { DeviceFeed, listenTouches } from './devices';
import { drawRun, viewScale } from '../render';
import {
  doubleClick, frameCap, keyDown, keyUp, MAX_DT, mouseDown, mouseUp, pointerMove, skipFrame, startGame, tick, VIEW_H, VIEW_W, wheel,
  type Catalogue, type Game,
} from '../runtime';
import { installWebAudio } from './web_audio';

const HUD_REFRESH_MS = 300;
const HUD_MESSAGE_MS = 3000;
// Save-game notices are for the editor's game window only.
const SAVE_NOTICE = /^(💾|📂|🗑)/u;
const SCROLL_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space']);

/** One frame as the debug mode's frame-time overlay sees it (ms). */
export interface FrameTimes {
  interval: number;
  logic: number;
  draw: number;
}

/** The editor's debug mode steering the frame loop. */
export interface PlayerDebug {
  /** Game-time factor: 1 = real time. */
  speed(): number;
  /** While paused nothing advances, unless `takeStep` hands out one frame. */
  paused(): boolean;
  takeStep(): boolean;
  /** Called after every drawn frame, with the run's canvas for drawing over the scene. */
  frame(times: FrameTimes, canvas: HTMLCanvasElement): void;
}

// A single debug step advances the game by one frame of a 60 Hz display.
const STEP_DT = 1 / 60;

export interface PlayerOptions {
  catalogue: Catalogue;
  canvas: HTMLCanvasElement;
  hud?: HTMLElement;
  layoutId?: number;
  editor?: boolean; // Esc stops the game, the HUD shows the seed
  lightFactor?: number; // canvas resolution factor of light mode
  lightFps?: number; // frame-rate cap of light mode (0 or absent = none)
  lightParticles?: number; // share of particle bursts kept in light mode (absent = all)
  onStop?: () => void;
  debug?: PlayerDebug;
}

export class Player {
  readonly game: Game;
  private raf = 0;
  private last = -1;
  private lastHud = 0;
  private stopped = false;
  private frames: number[] = [];
  private readonly off: (() => void)[] = [];
  private readonly devices = new DeviceFeed();

  constructor(project: Project, private readonly opts: PlayerOptions) {
    // Save slots go to the page's local storage; without it (blocked by the browser) they live
    // in memory while the page is open.
    try {
      useSaveBackend(window.localStorage);
    } catch {
      useSaveBackend(null);
    }
    installWebAudio();
    this.game = startGame(project, { catalogue: opts.catalogue, editor: !!opts.editor, layoutId: opts.layoutId, particleFactor: opts.lightParticles });
    this.listen();
    this.resize();
    this.raf = requestAnimationFrame((t) => this.frame(t));
  }

  get state() {
    return this.game.rs;
  }

  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    cancelAnimationFrame(this.raf);
    for (const f of this.off) f();
    stopGameAudio(this.game);
    this.opts.onStop?.();
  }

  private on<K extends keyof WindowEventMap>(target: Window | HTMLElement, type: K, fn: (e: WindowEventMap[K]) => void, opts?: AddEventListenerOptions): void {
    target.addEventListener(type, fn as EventListener, opts);
    this.off.push(() => target.removeEventListener(type, fn as EventListener, opts));
  }

  private resize(): void {
    const c = this.opts.canvas;
    const box = c.getBoundingClientRect();
    const ratio = Math.min(window.devicePixelRatio || 1, 1.5) * (this.opts.lightFactor ?? 1);
    c.width = Math.max(1, Math.round(box.width * ratio));
    c.height = Math.max(1, Math.round(box.height * ratio));
  }

  // Canvas pixel → position in the 1920 × 1080 view.
  private toView(e: MouseEvent): { x: number; y: number } {
    const c = this.opts.canvas;
    const box = c.getBoundingClientRect();
    const px = ((e.clientX - box.left) / box.width) * c.width;
    const py = ((e.clientY - box.top) / box.height) * c.height;
    const s = viewScale(c);
    return { x: (px - c.width / 2) / s + VIEW_W / 2, y: (py - c.height / 2) / s + VIEW_H / 2 };
  }

  private listen(): void {
    const c = this.opts.canvas;
    this.on(window, 'keydown', (e) => {
      if (e.code === 'Escape' && this.opts.editor) return this.stop();
      if (SCROLL_KEYS.has(e.code)) e.preventDefault();
      keyDown(this.game.rs, e.code, e.key);
    });
    this.on(window, 'keyup', (e) => keyUp(this.game.rs, e.code));
    this.on(window, 'blur', () => {
      for (const k of [...this.game.rs.input.held]) keyUp(this.game.rs, k);
    });
    this.on(window, 'resize', () => this.resize());
    this.on(c, 'mousemove', (e) => {
      const p = this.toView(e);
      pointerMove(this.game.rs, p.x, p.y);
    });
    this.on(c, 'mousedown', (e) => {
      const p = this.toView(e);
      pointerMove(this.game.rs, p.x, p.y);
      mouseDown(this.game.rs, e.button);
    });
    this.on(window, 'mouseup', (e) => mouseUp(this.game.rs, e.button));
    this.on(c, 'dblclick', () => doubleClick(this.game.rs));
    listenTouches(c, () => this.game.rs, (e) => this.toView(e), (type, fn) => this.on(c, type, fn));
    this.on(c, 'contextmenu', (e) => e.preventDefault());
    this.on(c, 'wheel', (e) => {
      e.preventDefault();
      wheel(this.game.rs, Math.sign(e.deltaY));
    }, { passive: false });
  }

  private frame(now: number): void {
    if (this.stopped) return;
    this.raf = requestAnimationFrame((t) => this.frame(t));
    if (skipFrame(now, this.last, frameCap(this.game.project.fps ?? 0, this.opts.lightFps ?? 0))) return;
    const interval = this.last < 0 ? 1000 / 60 : now - this.last;
    const dtR = this.last < 0 ? 1 / 60 : Math.min(Math.max((now - this.last) / 1000, 0), MAX_DT);
    this.last = now;
    this.frames.push(now);
    while (this.frames.length > 1 && now - this.frames[0] > 1000) this.frames.shift();
    const debug = this.opts.debug;
    const dt = debug ? this.debugDt(debug, dtR) : dtR;
    const t0 = performance.now();
    const before = this.game.rs;
    this.devices.poll(before, now);
    // A layout change ends the frame: the new layout is drawn after its first tick.
    if (dt !== null && tick(this.game, dt, now) !== before) return;
    const t1 = performance.now();
    drawRun(this.opts.canvas, this.game.rs, this.opts.catalogue);
    debug?.frame({ interval, logic: t1 - t0, draw: performance.now() - t1 }, this.opts.canvas);
    if (now - this.lastHud >= HUD_REFRESH_MS) {
      this.lastHud = now;
      this.refreshHud(now);
    }
  }

  // The time step under the debug mode; null = paused, nothing advances this frame.
  private debugDt(debug: PlayerDebug, dtR: number): number | null {
    if (debug.paused()) return debug.takeStep() ? STEP_DT : null;
    return Math.min(dtR * debug.speed(), MAX_DT);
  }

  private refreshHud(now: number): void {
    const hud = this.opts.hud;
    if (!hud) return;
    const lines: string[] = [];
    if (this.game.project.showFps !== false) lines.push(`FPS ${this.frames.length}`);
    if (this.opts.editor) lines.push(`semilla ${this.game.rs.seed} · Esc para salir`);
    for (const m of this.game.hud) {
      if (now - m.at > HUD_MESSAGE_MS) continue;
      if (!this.opts.editor && (m.text.startsWith('⚠') || SAVE_NOTICE.test(m.text))) continue;
      lines.push(m.text);
    }
    hud.textContent = lines.join('\n');
  }
}
