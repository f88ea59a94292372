// Every way the editor starts a game: "▶ Jugar", the ▾ menu, Ctrl+Enter and F5/F6. Inside the
// launcher an ordinary play opens a separate game window (the page is posted to the launcher);
// when that fails the game runs in the editor window with the reason in the status line. Debug
// runs and "same window" plays always run in the editor window, after the layout's images loaded.
import type { Layout } from '../../doc';
import type { BridgeTransport } from '../../bridge';
import { buildGamePage } from '../../game/build_page';
import { catalogue } from '../../modules';
import { pageSource } from '../../page_source';
import { layoutImages, loadingFor, loadResources } from '../../player';
import { checkLayout } from '../../runtime';
import type { Session } from '../model/session';
import { playHere, stopPlaying } from './play_here';
import { choiceOf, replayRequest, resolveLayout, wantsGameWindow, type LastPlayChoice, type PlayRequest } from './choice';
import { requestGameWindow, windowFailed, WINDOW_OPENED } from './game_window';

export interface PlayHost {
  readonly s: Session;
  /** The launcher connection, or null as an ordinary web page. */
  launcher(): BridgeTransport | null;
  say(text: string): void;
  /** A run in the editor window started or ended: the editor redraws. */
  changed(): void;
  light(): boolean;
}

/** Remembered for the whole page: F5/F6 replay it, also after another project was opened. */
let last: LastPlayChoice | null = null;
export const lastPlayChoice = () => last;

export class PlayController {
  constructor(private readonly host: PlayHost) {}

  /** The layout shown in the editor: the open layout tab, or the layout whose sheet is open. */
  openLayout(): Layout | null {
    const { doc, tabs } = this.host.s;
    const tab = tabs.current;
    if (tab?.kind === 'layout') return doc.layouts.find((l) => l.id === tab.id) ?? null;
    if (tab?.kind === 'sheet') return doc.layouts.find((l) => l.sheet === tab.id) ?? null;
    if (tab?.kind === 'sprite') return doc.layouts.find((l) => l.objects.some((o) => o.id === tab.id)) ?? null;
    return null;
  }

  inLauncher(): boolean {
    return this.host.launcher() !== null;
  }

  /** F5 ('replay') and F6 ('debug'); a game running in the editor window stops first. */
  replay(kind: 'replay' | 'debug'): Promise<void> {
    stopPlaying();
    return this.play(replayRequest(last, kind));
  }

  async play(req: PlayRequest): Promise<void> {
    const doc = this.host.s.doc;
    const layoutId = resolveLayout(doc, req.from, this.openLayout() ?? this.host.s.layout);
    last = choiceOf(req, layoutId);
    const transport = this.host.launcher();
    if (transport && wantsGameWindow(req, true)) {
      if (await this.gameWindow(transport, layoutId)) return;
      return this.here(layoutId, false);
    }
    return this.here(layoutId, req.debug);
  }

  // True when the launcher opened the window (or when a failure already started the fallback).
  private async gameWindow(t: BridgeTransport, layoutId: number): Promise<boolean> {
    const { s } = this.host;
    this.report(checkLayout(s.doc, s.doc.layouts.find((l) => l.id === layoutId) as Layout, catalogue));
    let page: string;
    try {
      page = buildGamePage(pageSource(), s.doc, { title: s.doc.name, start: layoutId, fs: true, fps: s.doc.showFps !== false, auto: 1 });
    } catch {
      return false; // a page that cannot be built plays here, without a word
    }
    try {
      await requestGameWindow(t, page, s.doc.name);
      this.host.say(WINDOW_OPENED);
    } catch (e) {
      this.host.say(windowFailed((e as Error).message));
      await this.here(layoutId, false);
    }
    return true;
  }

  private async here(layoutId: number, debug: boolean): Promise<void> {
    const { s } = this.host;
    const key = `${s.doc.pid}:${layoutId}`;
    if (loadingFor(key)) return;
    if (!(await loadResources(layoutImages(s.doc, layoutId), key))) return;
    const { findings } = playHere(s.doc, layoutId, () => this.host.changed(), { light: this.host.light(), debug });
    this.report(findings);
    this.host.changed();
  }

  // The layout check's findings replace the project warning list.
  private report(findings: string[]): void {
    this.host.s.console.clear();
    this.host.s.log(findings);
  }
}

let current: PlayController | null = null;

/** The controller of the project shown in the editor (null on the start screen). */
export function setPlayController(c: PlayController | null): void {
  current = c;
}

/** Plays from the first layout inside the editor window (Stream Play shows that game). */
export async function playInEditorWindow(): Promise<void> {
  if (current) await current.play({ from: { kind: 'start' }, debug: false, here: true });
}

/**
 * The play keys' entry point, for F5 and F6 (and anything else that replays): 'replay' replays
 * the Last Play Choice (before any play: from the first layout, in a game window inside the
 * launcher); 'debug' plays the same start point in debug mode inside the editor window. A game
 * already running in the editor window is stopped first. False when no project is shown.
 */
export function playFromEditor(kind: 'replay' | 'debug'): boolean {
  if (!current) return false;
  void current.replay(kind);
  return true;
}
