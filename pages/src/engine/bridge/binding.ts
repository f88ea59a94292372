// The File Binding: which .vrn file the open project belongs to and whether it has unsaved edits.
// Counters count edits; cleanliness is decided by the counter value taken before a save request,
// so an edit made while the request is outstanding keeps the project dirty.
export const BACKUP_EVERY_MS = 180_000;

export interface FileBinding {
  pid: string | null;
  file: string | null;
  chg: number;
  saved: number;
  bkAt: number;
  last: number;
  born: number;
  t: string;
  busy: 0 | 1;
  nag: 0 | 1;
}

export function newBinding(now: number): FileBinding {
  return { pid: null, file: null, chg: 0, saved: 0, bkAt: 0, last: now, born: now, t: '', busy: 0, nag: 0 };
}

// Opening or creating a project: everything but the last title sent starts over.
export function resetBinding(b: FileBinding, pid: string, now: number): void {
  Object.assign(b, { pid, file: null, chg: 0, saved: 0, bkAt: 0, last: now, born: now, busy: 0, nag: 0 });
}

export interface OpenProject {
  pid: string;
  guest: boolean;
}

export function isDirty(b: FileBinding, p: OpenProject | null): boolean {
  if (!p || p.guest) return false;
  return b.file === null || b.chg !== b.saved;
}

// Called by every edit (the debounced local save); only the bound project's edits count.
export function noteEdit(b: FileBinding, p: OpenProject | null): void {
  if (p && p.pid === b.pid) b.chg += 1;
}

// The first save after binding asks for a backup, later ones only once more than three minutes
// passed since the last save that asked.
export function wantsBackup(b: FileBinding, now: number): boolean {
  return b.bkAt === 0 || now - b.bkAt > BACKUP_EVERY_MS;
}

const pad = (n: number) => String(n).padStart(2, '0');

// Local time as "YYYY-MM-DD HH-MM-SS": the launcher names backups after it.
export function backupStamp(now: number): string {
  const d = new Date(now);
  const date = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
  return `${date} ${pad(d.getHours())}-${pad(d.getMinutes())}-${pad(d.getSeconds())}`;
}

export function hhmm(now: number): string {
  const d = new Date(now);
  return `${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

export function saveHeaders(path: string, backup: boolean, now: number): Record<string, string> {
  return { 'x-vl-path': encodeURIComponent(path), 'x-vl-bk': backup ? '1' : '0', 'x-vl-stamp': backupStamp(now) };
}

// Autosave interval in minutes from its stored text: missing → 5, unreadable → 0 (off).
export function autoMinutes(raw: string | null): number {
  if (raw === null) return 5;
  const n = Number(raw.trim() === '' ? NaN : raw);
  return Number.isFinite(n) ? Math.max(0, n) : 0;
}

export function windowTitle(p: { name?: unknown } | null, dirty: boolean): string {
  if (!p) return 'VORAN Engine';
  const name = typeof p.name === 'string' && p.name ? p.name : 'Sin nombre';
  return `VORAN Engine — ${name}${dirty ? ' *' : ''}`;
}
