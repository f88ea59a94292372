// The start screen's project list inside the launcher: the project files the launcher found, then
// the projects kept only in this browser (those not bound to any listed file), newest first.
import type { StoredEntry } from './project_store';
import { isObject } from './request';

export interface ProjectFile {
  path: string;
  name: string;
  dir: string;
  mtime: number;
  size: number;
}

export interface BackupFile {
  path: string;
  mtime: number;
  size: number;
}

const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

// Answers of list and baklist: rows that are not objects with a path are left out, so one odd
// row never hides the others.
export function asProjectFiles(v: unknown): ProjectFile[] {
  if (!Array.isArray(v)) return [];
  return v
    .filter((r): r is Record<string, unknown> => isObject(r) && typeof r.path === 'string' && r.path !== '')
    .map((r) => ({
      path: r.path as string,
      name: typeof r.name === 'string' && r.name ? r.name : (r.path as string),
      dir: typeof r.dir === 'string' ? r.dir : '',
      mtime: num(r.mtime),
      size: num(r.size),
    }));
}

export function asBackups(v: unknown): BackupFile[] {
  return asProjectFiles(v).map(({ path, mtime, size }) => ({ path, mtime, size }));
}

export interface ProjectListModel {
  files: ProjectFile[];
  localOnly: StoredEntry[];
}

export function projectList(files: ProjectFile[], stored: StoredEntry[]): ProjectListModel {
  const listed = new Set(files.map((f) => f.path));
  const localOnly = stored.filter((e) => e.vlFile === null || !listed.has(e.vlFile)).sort((a, b) => b.updated - a.updated);
  return { files, localOnly };
}

/** "12.3 MB" above a million bytes, else whole kilobytes (at least 1). */
export function sizeText(bytes: number): string {
  if (bytes > 1_000_000) return `${(bytes / 1_000_000).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1000))} KB`;
}
