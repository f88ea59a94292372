// The conversation being played: its node, the typewriter, the highlighted option, the way back,
// and what happened (ends, signals), seen by the events for one tick.
import { slot, slotOf, warn, type Json, type RunState } from '../../runtime';
import { config, findConversation, readNode, startNode, type DlgNode } from './model';

export interface DlgRun {
  conv: string; // id
  name: string; // for messages and "Diálogo abierto"
  node: DlgNode;
  shown: number; // characters typed so far
  pick: number; // highlighted option (0-based)
  back: string[]; // nodes visited before this one
  waiting: boolean; // held by a node's signal until "Reanudar diálogo"
}

export interface DlgEvent {
  kind: 'end' | 'signal';
  conv: string;
  name: string; // the conversation's name, or the signal's
}

export interface DlgState {
  run: DlgRun | null;
  speed: number | null; // changed by "Velocidad del texto"; null = the configuration's
  result: { value: Json; index: number } | null; // the last option chosen
  fresh: DlgEvent[];
  now: DlgEvent[];
}

const dialogues = slot<DlgState>(() => ({ run: null, speed: null, result: null, fresh: [], now: [] }));
export const dlgState = (rs: RunState): DlgState => slotOf(rs, dialogues);
export const dialogueOf = (rs: RunState): Json => rs.game.project.dialogue;

// Damaged content is reported once per run and message, the way the runtime reports events.
export function reportOnce(rs: RunState, message: string): void {
  if (rs.reported.has(message)) return;
  rs.reported.add(message);
  warn(rs.game, message);
}

function speedOf(rs: RunState, st: DlgState): number {
  return st.speed ?? config(dialogueOf(rs)).speed;
}

export const typing = (rs: RunState, run: DlgRun): boolean => speedOf(rs, dlgState(rs)) > 0 && run.shown < run.node.text.length;

function end(st: DlgState, log: DlgEvent[]): void {
  const run = st.run;
  if (!run) return;
  st.run = null;
  log.push({ kind: 'end', conv: run.conv, name: run.name });
}

// Shows a node (or ends the conversation when there is none to show).
function enter(rs: RunState, st: DlgState, run: DlgRun, id: string | null, log: DlgEvent[], back: boolean): void {
  if (id === null) return end(st, log);
  const found = findConversation(dialogueOf(rs), run.conv);
  const node = found && readNode(dialogueOf(rs), found.conv, id, config(dialogueOf(rs)).lang);
  if (!node) {
    reportOnce(rs, `diálogo «${run.name}»: el nodo «${id}» no existe`);
    return end(st, log);
  }
  if (node.missing !== null) reportOnce(rs, `diálogo «${run.name}»: falta el texto «${node.missing}»`);
  if (!back) run.back.push(run.node.id);
  run.node = node;
  run.shown = speedOf(rs, st) > 0 ? 0 : node.text.length;
  run.pick = 0;
  run.waiting = false;
  if (node.signal) {
    log.push({ kind: 'signal', conv: run.conv, name: node.signal });
    run.waiting = node.wait;
  }
}

export function startDialogue(rs: RunState, ref: unknown, nodeRef: unknown, log: DlgEvent[]): void {
  const found = findConversation(dialogueOf(rs), ref);
  if (!found) throw new Error(`no existe la conversación «${String(ref ?? '')}»`);
  const st = dlgState(rs);
  const name = typeof found.conv.name === 'string' && found.conv.name ? found.conv.name : found.id;
  const from = nodeRef !== undefined && nodeRef !== null && String(nodeRef).trim() !== '' ? String(nodeRef).trim() : startNode(found.conv);
  if (st.run) end(st, log);
  const placeholder: DlgNode = { id: '', char: null, text: '', missing: null, next: null, options: [], signal: '', wait: false };
  const run: DlgRun = { conv: found.id, name, node: placeholder, shown: 0, pick: 0, back: [], waiting: false };
  st.run = run;
  if (from === null) {
    reportOnce(rs, `diálogo «${name}»: la conversación no tiene nodos`);
    return end(st, log);
  }
  enter(rs, st, run, from, log, true);
}

// Advance: finish the typing first; then take the highlighted option or go to the next node.
export function next(rs: RunState, log: DlgEvent[]): void {
  const st = dlgState(rs);
  const run = st.run;
  if (!run || run.waiting) return;
  if (typing(rs, run)) {
    run.shown = run.node.text.length;
    return;
  }
  if (run.node.options.length) return choose(rs, run.pick, log);
  enter(rs, st, run, run.node.next, log, false);
}

export function choose(rs: RunState, index: number, log: DlgEvent[]): void {
  const st = dlgState(rs);
  const run = st.run;
  if (!run || run.waiting) return;
  const opt = run.node.options[index];
  if (!opt) return;
  st.result = { value: opt.value, index: index + 1 };
  enter(rs, st, run, opt.next, log, false);
}

export function previous(rs: RunState, log: DlgEvent[]): void {
  const st = dlgState(rs);
  const run = st.run;
  if (!run) return;
  const id = run.back.pop();
  if (id !== undefined && id !== '') enter(rs, st, run, id, log, true);
}

export function movePick(rs: RunState, dir: 1 | -1): void {
  const run = dlgState(rs).run;
  const n = run?.node.options.length ?? 0;
  if (!run || !n) return;
  run.pick = (run.pick + dir + n) % n;
}

export function closeDialogue(rs: RunState, log: DlgEvent[]): void {
  end(dlgState(rs), log);
}

export function setSpeed(rs: RunState, cps: number): void {
  const st = dlgState(rs);
  st.speed = Number.isFinite(cps) && cps >= 0 ? cps : null;
  if (st.run && st.speed === 0) st.run.shown = st.run.node.text.length;
}

// Once per tick before the events: last tick's happenings become visible, the text types on.
export function turnTick(rs: RunState, dt: number): void {
  const st = dlgState(rs);
  st.now = st.fresh;
  st.fresh = [];
  const run = st.run;
  if (run && typing(rs, run)) run.shown = Math.min(run.node.text.length, run.shown + speedOf(rs, st) * dt);
}

export const happened = (st: DlgState, kind: DlgEvent['kind'], conv: string | null, name?: string): boolean =>
  st.now.some((e) => e.kind === kind && (conv === null || e.conv === conv) && (name === undefined || e.name.toLowerCase() === name.toLowerCase()));
