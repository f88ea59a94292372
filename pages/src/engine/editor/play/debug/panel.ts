// The debug mode's panel "🐞 Depuración" over a game played in the editor window: what runs
// (layout, FPS, objects, tick and time), editable global variables, the most numerous objects and
// the checkpoints; pause (F7), one frame (F8), speed, collision outlines (F4) and the frame-time
// overlay. The outline and overlay choices persist in local storage.
import type { FrameTimes, PlayerDebug } from '../../../player';
import { drawOutlines } from '../../../render';
import type { GValue, RunState } from '../../../runtime';
import { h } from '../../views/dom';
import { DebugState, readChoices, readGlobal, SPEEDS, speedLabel, topCounts, type DebugViewChoices } from './model';

const CHOICES_KEY = 'voran_dbg';
const REFRESH_MS = 250;

const isSolid = (inst: RunState['instances'][number]) =>
  Array.isArray(inst.bhv) && inst.bhv.some((b) => !!b && typeof b === 'object' && (b as { t?: unknown; on?: unknown }).t === 'solid' && (b as { on?: unknown }).on !== false);

const show = (v: GValue) => (typeof v === 'string' ? v : String(v));

function loadChoices(): DebugViewChoices {
  try {
    return readChoices(localStorage.getItem(CHOICES_KEY));
  } catch {
    return readChoices(null);
  }
}

export class DebugPanel implements PlayerDebug {
  readonly state = new DebugState();
  readonly el: HTMLElement;
  private readonly choices = loadChoices();
  private readonly info = h('div', { class: 'dbg-info' });
  private readonly globals = h('div', { class: 'dbg-globals' });
  private readonly objects = h('div', { class: 'dbg-objects' });
  private readonly checkpoints = h('div', { class: 'dbg-checkpoints' });
  private readonly pauseBtn: HTMLButtonElement;
  private readonly speedBtns: HTMLButtonElement[];
  private readonly outlineBtn: HTMLButtonElement;
  private readonly overlayBtn: HTMLButtonElement;
  private readonly chart = h('canvas', { class: 'dbg-chart', width: 240, height: 120 });
  private timer = 0;
  private readonly onKey = (e: KeyboardEvent) => this.key(e);

  constructor(private readonly run: () => RunState | null, host: HTMLElement) {
    const b = (label: string, title: string, fn: () => void) => h('button', { type: 'button', class: 'small', title, on: { click: () => fn() } }, label);
    this.pauseBtn = b('⏸', 'Pausa / seguir (F7)', () => this.togglePause());
    this.speedBtns = SPEEDS.map((s) => b(speedLabel(s), `Velocidad ${speedLabel(s)}`, () => this.setSpeed(s)));
    this.outlineBtn = b('▭ Contornos', 'Contornos de colisión (F4)', () => this.toggle('outlines'));
    this.overlayBtn = b('⏱ Tiempos', 'Tiempos de cada frame', () => this.toggle('overlay'));
    const head = h('div', { class: 'dbg-head' }, h('strong', {}, '🐞 Depuración'));
    this.el = h('div', { class: 'dbg-panel', id: 'debug-panel', role: 'dialog', 'aria-label': 'Depuración' },
      head,
      this.info,
      h('div', { class: 'dbg-row' }, this.pauseBtn, b('⏭', 'Un frame (F8)', () => this.state.step()), ...this.speedBtns),
      h('div', { class: 'dbg-row' }, this.outlineBtn, this.overlayBtn),
      h('h4', {}, 'Variables globales'), this.globals,
      h('h4', {}, 'Objetos'), this.objects,
      h('h4', {}, 'Checkpoints'), this.checkpoints);
    this.chart.hidden = true;
    draggable(this.el, head);
    host.append(this.el, this.chart);
    window.addEventListener('keydown', this.onKey, true);
    this.paintButtons();
    this.refresh();
    this.timer = window.setInterval(() => this.refresh(), REFRESH_MS);
  }

  destroy(): void {
    clearInterval(this.timer);
    window.removeEventListener('keydown', this.onKey, true);
    this.state.reset();
    this.el.remove();
    this.chart.remove();
  }

  // --- PlayerDebug ---
  speed = () => this.state.speed;
  paused = () => this.state.paused;
  takeStep = () => this.state.takeStep();
  frame(times: FrameTimes, canvas: HTMLCanvasElement): void {
    this.state.noteFrame(times.interval, times.logic, times.draw);
    const rs = this.run();
    if (rs && this.choices.outlines) drawOutlines(canvas, rs, isSolid);
    if (this.choices.overlay) this.drawChart();
  }

  // F7, F8 and F4 belong to the debug mode: the game never sees them.
  private key(e: KeyboardEvent): void {
    const act = e.code === 'F7' ? () => this.togglePause() : e.code === 'F8' ? () => this.state.step() : e.code === 'F4' ? () => this.toggle('outlines') : null;
    if (!act || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    act();
    this.paintButtons();
  }

  private togglePause(): void {
    this.state.togglePause();
    this.paintButtons();
  }

  private setSpeed(s: number): void {
    this.state.speed = s;
    this.paintButtons();
  }

  private toggle(which: keyof DebugViewChoices): void {
    this.choices[which] = !this.choices[which];
    try {
      localStorage.setItem(CHOICES_KEY, JSON.stringify(this.choices));
    } catch {
      /* the choice still holds for this run */
    }
    this.paintButtons();
  }

  private paintButtons(): void {
    this.pauseBtn.textContent = this.state.paused ? '▶' : '⏸';
    this.speedBtns.forEach((btn, i) => btn.classList.toggle('on', SPEEDS[i] === this.state.speed));
    this.outlineBtn.classList.toggle('on', this.choices.outlines);
    this.overlayBtn.classList.toggle('on', this.choices.overlay);
    this.chart.hidden = !this.choices.overlay;
  }

  private refresh(): void {
    const rs = this.run();
    if (!rs) return;
    const live = rs.instances.filter((i) => !i.dead);
    const st = this.state.stats();
    this.info.textContent = `${rs.layout.name} · ${st.fps} FPS · ${live.length} objetos · tick ${rs.clock.tick} · ${rs.clock.time.toFixed(2)} s` +
      (this.state.paused ? ' · en pausa' : '');
    this.paintGlobals(rs);
    this.objects.replaceChildren(...topCounts(live.map((i) => String(i.name))).map(([n, c]) => h('div', {}, `${n}: ${c}`)));
    const cps = [...rs.checkpoints.keys()];
    this.checkpoints.replaceChildren(...(cps.length ? cps.map((n) => h('div', {}, n)) : [h('div', { class: 'muted' }, '—')]));
  }

  // An input being edited keeps its text; the others follow the game.
  private paintGlobals(rs: RunState): void {
    const names = [...rs.globals.keys()];
    if (this.globals.childElementCount !== names.length || names.some((n, i) => (this.globals.children[i] as HTMLElement).dataset.name !== n)) {
      this.globals.replaceChildren(...names.map((n) => {
        const input = h('input', { type: 'text', class: 'dbg-value', 'aria-label': n });
        input.addEventListener('change', () => this.run()?.globals.set(n, readGlobal(input.value)));
        // Typing a value is not playing; Esc still stops the run.
        input.addEventListener('keydown', (e) => {
          if (e.key !== 'Escape') e.stopPropagation();
        });
        const row = h('label', { class: 'dbg-var' }, h('span', {}, n), input);
        row.dataset.name = n;
        return row;
      }));
    }
    names.forEach((n, i) => {
      const input = this.globals.children[i].querySelector('input') as HTMLInputElement;
      if (document.activeElement !== input) input.value = show(rs.globals.get(n) as GValue);
    });
  }

  // FPS over the last 60 frames, the worst frame, logic and drawing averages, and a bar per frame
  // interval (the line marks 16.7 ms).
  private drawChart(): void {
    const ctx = this.chart.getContext('2d');
    if (!ctx) return;
    const st = this.state.stats();
    const { width: w, height: hgt } = this.chart;
    ctx.clearRect(0, 0, w, hgt);
    ctx.fillStyle = 'rgba(10, 12, 18, 0.85)';
    ctx.fillRect(0, 0, w, hgt);
    const scale = (hgt - 34) / 50;
    st.intervals.forEach((ms, i) => {
      ctx.fillStyle = ms > 33.4 ? '#ff4d4d' : ms > 17.5 ? '#ffc04d' : '#3ddc84';
      const bar = Math.min(ms, 50) * scale;
      ctx.fillRect(i * 2, hgt - bar, 1.5, bar);
    });
    ctx.fillStyle = '#8a8fa8';
    ctx.fillRect(0, hgt - 16.7 * scale, w, 1);
    ctx.fillStyle = '#e8e9f0';
    ctx.font = '11px ui-monospace, monospace';
    ctx.fillText(`${st.fps} FPS · peor ${st.worst.toFixed(1)} ms`, 6, 13);
    ctx.fillText(`lógica ${st.logic.toFixed(2)} ms · dibujo ${st.draw.toFixed(2)} ms`, 6, 27);
  }
}

function draggable(panel: HTMLElement, handle: HTMLElement): void {
  handle.addEventListener('pointerdown', (e) => {
    const r = panel.getBoundingClientRect();
    const dx = e.clientX - r.left;
    const dy = e.clientY - r.top;
    const move = (ev: PointerEvent) => {
      panel.style.left = `${Math.max(0, Math.min(window.innerWidth - 60, ev.clientX - dx))}px`;
      panel.style.top = `${Math.max(0, Math.min(window.innerHeight - 30, ev.clientY - dy))}px`;
      panel.style.right = 'auto';
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  });
}
