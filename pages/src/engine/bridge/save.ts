// Save and Save As against the launcher's file API. Neither ever changes the binding unless the
// server confirmed the write, and the local draft is written before every request so a failed
// or cancelled save loses nothing.
import {
  hhmm,
  saveHeaders,
  wantsBackup,
  type FileBinding,
  type OpenProject,
} from './binding';
import { BRIDGE_MSG } from './messages';
import { isObject, vlRequest, vlRequestJson, type BridgeTransport } from './request';

export type SaveMode = 'manual' | 'auto' | 'quiet';

export interface SaveContext {
  transport: BridgeTransport;
  binding: FileBinding;
  now(): number;
  // The open project (null without one) and its JSON without underscore fields.
  project(): (OpenProject & { name?: unknown }) | null;
  serialise(): string;
  // Cancels the pending debounced local save and writes the Local Project Store now.
  writeStore(): void;
  refreshThumbnail(): void;
  status(text: string): void;
  toast(text: string): void;
  updateTitle(): void;
}

export async function saveProject(ctx: SaveContext, mode: SaveMode): Promise<boolean> {
  const p = ctx.project();
  const b = ctx.binding;
  if (!p || p.guest) return false;
  if (b.file === null) return mode === 'manual' ? saveProjectAs(ctx) : false;
  if (b.busy) return false;
  b.busy = 1;
  try {
    ctx.writeStore();
    const snap = b.chg;
    const file = b.file;
    const backup = wantsBackup(b, ctx.now());
    await vlRequest(ctx.transport, '/__vl/fs/save', saveHeaders(file, backup, ctx.now()), ctx.serialise());
    const now = ctx.now();
    b.saved = snap;
    b.last = now;
    if (backup) b.bkAt = now;
    ctx.refreshThumbnail();
    if (mode === 'auto') ctx.toast(BRIDGE_MSG.savedAuto(hhmm(now)));
    else if (mode === 'manual') ctx.status(BRIDGE_MSG.savedManual);
    ctx.updateTitle();
    return true;
  } catch (e) {
    ctx.status(BRIDGE_MSG.saveFailed(errorText(e)));
    return false;
  } finally {
    b.busy = 0;
  }
}

export interface SaveAsAnswer {
  path: string;
  name: string;
}

// The dialog's answer: cancelled, or a path and a name. Anything else is a failure.
export function asSaveAsAnswer(v: unknown): SaveAsAnswer | 'cancel' {
  if (isObject(v) && v.cancel === true) return 'cancel';
  if (isObject(v) && typeof v.path === 'string' && v.path !== '' && typeof v.name === 'string') {
    return { path: v.path, name: v.name };
  }
  throw new Error(BRIDGE_MSG.badJson);
}

export async function saveProjectAs(ctx: SaveContext): Promise<boolean> {
  const p = ctx.project();
  const b = ctx.binding;
  if (!p || p.guest || b.busy) return false;
  b.busy = 1;
  try {
    ctx.writeStore();
    const snap = b.chg;
    const name = typeof p.name === 'string' && p.name ? p.name : 'proyecto';
    const raw = await vlRequestJson(ctx.transport, '/__vl/fs/saveas', { 'x-vl-name': encodeURIComponent(name) }, ctx.serialise());
    const answer = asSaveAsAnswer(raw);
    if (answer === 'cancel') return false;
    b.file = answer.path;
    b.saved = snap;
    b.last = ctx.now();
    b.bkAt = 0;
    ctx.writeStore();
    ctx.refreshThumbnail();
    ctx.status(BRIDGE_MSG.savedAs(answer.name));
    ctx.updateTitle();
    return true;
  } catch (e) {
    ctx.status(BRIDGE_MSG.saveAsFailed(errorText(e)));
    return false;
  } finally {
    b.busy = 0;
  }
}

export const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));
