// Which layout a play starts from, what is remembered of the last play (F5/F6 replay it) and the
// entries of the ▾ menu next to "▶ Jugar". DOM-free.
import type { Layout, Project } from '../../doc';

/** Where a play starts: the first layout, the layout open in the editor, or a given one. */
export type PlayFrom = { kind: 'start' } | { kind: 'cur' } | { kind: 'id'; id: number };

export interface PlayRequest {
  from: PlayFrom;
  /** Debug run (always inside the editor window). */
  debug: boolean;
  /** Asked to play inside the editor window rather than in a game window. */
  here: boolean;
}

/** What F5 and F6 replay. `start` stays "from the first layout" even when layouts change. */
export interface LastPlayChoice {
  mode: 'start' | 'id';
  lid: number;
  dbg: boolean;
  here: boolean;
}

export const playRequest = (from: PlayFrom, opts: Partial<Omit<PlayRequest, 'from'>> = {}): PlayRequest =>
  ({ from, debug: !!opts.debug, here: !!opts.here });

/** The layout to run; a layout that no longer exists (or none open) falls back to the first. */
export function resolveLayout(doc: Project, from: PlayFrom, current: Layout | null): number {
  const first = doc.layouts[0].id;
  const wanted = from.kind === 'start' ? first : from.kind === 'cur' ? current?.id : from.id;
  return doc.layouts.some((l) => l.id === wanted) ? (wanted as number) : first;
}

export function choiceOf(req: PlayRequest, layoutId: number): LastPlayChoice {
  return { mode: req.from.kind === 'start' ? 'start' : 'id', lid: layoutId, dbg: req.debug, here: req.here };
}

/**
 * F5 replays the last choice with its "here" flag (before any play: from the start, in a game
 * window); F6 plays the same start point in debug mode, which is always inside the editor window.
 */
export function replayRequest(last: LastPlayChoice | null, kind: 'replay' | 'debug'): PlayRequest {
  const from: PlayFrom = !last || last.mode === 'start' ? { kind: 'start' } : { kind: 'id', id: last.lid };
  return kind === 'debug' ? playRequest(from, { debug: true, here: true }) : playRequest(from, { debug: last?.dbg ?? false, here: last?.here ?? false });
}

/** A game window is asked for only inside the launcher, and never for a debug or "here" play. */
export const wantsGameWindow = (req: PlayRequest, inLauncher: boolean) => inLauncher && !req.debug && !req.here;

export interface PlayMenuItem {
  label: string;
  req: PlayRequest;
}

/** The ▾ menu: `open` is the layout shown in the editor (null when none is). */
export function playMenuItems(doc: Project, open: Layout | null, inLauncher: boolean): PlayMenuItem[] {
  const named = (text: string) => (open ? `${text} «${open.name}»` : text);
  const items: PlayMenuItem[] = [
    { label: 'Jugar desde el inicio', req: playRequest({ kind: 'start' }) },
    { label: named('Jugar este layout'), req: playRequest({ kind: 'cur' }) },
  ];
  if (inLauncher) {
    items.push(
      { label: 'Jugar en esta misma ventana', req: playRequest({ kind: 'start' }, { here: true }) },
      { label: 'Jugar este layout en esta misma ventana', req: playRequest({ kind: 'cur' }, { here: true }) },
    );
  }
  items.push(
    { label: 'Depurar desde el inicio', req: playRequest({ kind: 'start' }, { debug: true }) },
    { label: named('Depurar este layout'), req: playRequest({ kind: 'cur' }, { debug: true }) },
  );
  if (doc.layouts.length > 1) {
    for (const l of doc.layouts) items.push({ label: `Jugar desde «${l.name}»`, req: playRequest({ kind: 'id', id: l.id }) });
  }
  return items;
}
