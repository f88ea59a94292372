// The project list's requests: list the files, list one file's backups, delete a file (with or
// without its backups, dropping its drafts), and save a project kept only in this browser as a
// file. Each returns what the list shows; failures come back as the sentence to show.
import { asBackups, asProjectFiles, type BackupFile, type ProjectFile } from './project_list';
import type { ProjectStore } from './project_store';
import { vlRequest, vlRequestJson, type BridgeTransport } from './request';
import { asSaveAsAnswer, errorText } from './save';
import { BRIDGE_MSG } from './messages';

export const LIST_MSG = {
  backupsFailed: (m: string) => `⚠ No se pudieron leer las copias: ${m}`,
  deleted: (withBackups: boolean) => `Proyecto borrado${withBackups ? ' (y sus copias)' : ''}`,
  deleteFailed: (m: string) => `⚠ No se pudo borrar: ${m}`,
  unreadable: '⚠ No se pudo leer ese proyecto',
} as const;

const pathHeader = (path: string) => ({ 'x-vl-path': encodeURIComponent(path) });

/** The user's project files; a failure shows an empty list. */
export async function listFiles(t: BridgeTransport): Promise<ProjectFile[]> {
  try {
    return asProjectFiles(await vlRequestJson(t, '/__vl/fs/list'));
  } catch {
    return [];
  }
}

export async function listBackups(t: BridgeTransport, path: string): Promise<BackupFile[] | { error: string }> {
  try {
    const v = await vlRequestJson(t, '/__vl/fs/baklist', pathHeader(path));
    if (!Array.isArray(v)) throw new Error(BRIDGE_MSG.badJson);
    return asBackups(v);
  } catch (e) {
    return { error: LIST_MSG.backupsFailed(errorText(e)) };
  }
}

/** Deletes the file and every draft bound to it; the answer is the sentence to show. */
export async function deleteFile(t: BridgeTransport, store: ProjectStore, path: string, withBackups: boolean): Promise<string> {
  try {
    await vlRequest(t, '/__vl/fs/delete', { ...pathHeader(path), 'x-vl-bk': withBackups ? '1' : '0' });
  } catch (e) {
    return LIST_MSG.deleteFailed(errorText(e));
  }
  const keys = store.keysOfFile(path);
  if (keys.length) store.remove(keys);
  return LIST_MSG.deleted(withBackups);
}

/** "Guardar como archivo…" for a project kept only in this browser: null when cancelled. */
export async function saveStoredAs(t: BridgeTransport, store: ProjectStore, key: string): Promise<string | null> {
  const stored = await store.load(key);
  if (!stored) return LIST_MSG.unreadable;
  const copy = { ...stored };
  delete copy.vlFile;
  const name = typeof copy.name === 'string' && copy.name ? copy.name : key;
  try {
    const raw = await vlRequestJson(t, '/__vl/fs/saveas', { 'x-vl-name': encodeURIComponent(name) }, JSON.stringify(copy));
    const answer = asSaveAsAnswer(raw);
    if (answer === 'cancel') return null;
    store.setFile(key, answer.path);
    return BRIDGE_MSG.savedAs(answer.name);
  } catch (e) {
    return BRIDGE_MSG.saveAsFailed(errorText(e));
  }
}
