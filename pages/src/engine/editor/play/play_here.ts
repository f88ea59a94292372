// Playing a layout inside the editor window, over the editor, through the page's player. The
// editor's keys are off while the game runs; Esc or "■ Detener" come back. A debug run also gets
// the debug panel, which goes (with its pause, steps and statistics) when the run stops.
import { normalise } from '../../doc';
import type { Project } from '../../doc';
import { catalogue } from '../../modules';
import { Player } from '../../player';
import { $ } from '../views/dom';
import { DebugPanel } from './debug/panel';

let player: Player | null = null;
const stopListeners = new Set<() => void>();

/** Called whenever a game playing in the editor window stops (Stream Play ends with it). */
export function onPlayStopped(fn: () => void): () => void {
  stopListeners.add(fn);
  return () => stopListeners.delete(fn);
}

export const playing = () => player !== null;

/** The run state of the game being played (tests and debugging read it as `window.vRun`). */
export const runState = () => player?.state ?? null;

export interface PlayResult {
  /** Findings of the layout check before the start. */
  findings: string[];
}

export interface PlayHereOptions {
  light?: boolean;
  debug?: boolean;
}

export function playHere(doc: Project, layoutId: number, onStop: () => void, opts: PlayHereOptions = {}): PlayResult {
  stopPlaying();
  const section = $('play');
  section.hidden = false;
  section.classList.toggle('debugging', !!opts.debug);
  $('btn-stop').onclick = () => stopPlaying();
  // Every run plays a normalised copy: the game must not change the document being edited.
  const copy = normalise(JSON.parse(JSON.stringify(doc)), catalogue.normaliseSteps);
  const panel = opts.debug ? new DebugPanel(runState, section) : null;
  player = new Player(copy, {
    catalogue,
    canvas: $<HTMLCanvasElement>('game-canvas'),
    hud: $('hud'),
    layoutId,
    editor: true,
    lightFactor: opts.light ? 0.6 : 1,
    debug: panel ?? undefined,
    onStop: () => {
      player = null;
      panel?.destroy();
      section.hidden = true;
      section.classList.remove('debugging');
      onStop();
      for (const fn of [...stopListeners]) fn();
    },
  });
  $('game-canvas').focus();
  return { findings: [...player.game.validation] };
}

export function stopPlaying(): void {
  player?.stop();
}
