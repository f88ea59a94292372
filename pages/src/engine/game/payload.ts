// The game payload: the project (without editor and collaboration data) and the start options,
// as JSON text that can sit inside a script element.
import { replacer, type Project } from '../doc';

/** Properties that only the editor or a collaboration room uses; they never reach a game page. */
const EDITOR_ONLY = new Set(['cels', 'journal', 'ws', 'dviews', 'hist', 'claims']);

/** Id of the script element that carries the game; a page holding one boots into the game. */
export const PAYLOAD_ID = 'vyn-game';

export interface GameOptions {
  title: string;
  /** Layout to start with; the first layout when it no longer exists. */
  start?: number;
  /** Show the fullscreen button. */
  fs: boolean;
  /** Show the FPS line. */
  fps: boolean;
  /** 1 = start at once (game window), 0 = wait for "▶ Jugar" (exported file). */
  auto: 0 | 1;
}

export interface GamePayload extends GameOptions {
  p: Project;
  start: number;
}

const gameReplacer = (key: string, value: unknown): unknown => (EDITOR_ONLY.has(key) ? undefined : replacer(key, value));

/** The start layout: the chosen one when it still exists, else the first. */
export function startLayout(project: Project, wanted?: number): number {
  const ids = (project.layouts ?? []).map((l) => l.id);
  return wanted !== undefined && ids.includes(wanted) ? wanted : ids[0];
}

// `<` would let the text close its script element or open a comment in it; U+2028/U+2029 end a
// line in older script parsers. JSON.stringify already writes lone surrogates as \u escapes.
const escapeForScript = (json: string) =>
  json.replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');

export function payloadText(project: Project, opts: GameOptions): string {
  const payload = { p: project, title: opts.title, start: startLayout(project, opts.start), fs: opts.fs, fps: opts.fps, auto: opts.auto };
  return escapeForScript(JSON.stringify(payload, gameReplacer));
}
