// Opening project files inside the launcher: a path from the project list (with draft recovery),
// a backup as an unbound copy, and the native open dialog (legacy files are imported unbound).
// A file that cannot be read or parsed never replaces the open project.
import type { Project } from '../doc';
import type { FileBinding } from './binding';
import { shouldOfferDraft } from './draft';
import type { ProjectStore, StoredProject } from './project_store';
import { isObject, vlRequest, vlRequestJson, type BridgeTransport } from './request';

export const OPEN_MSG = {
  readFailed: 'No se pudo leer el archivo',
  parseFailed: 'No se pudo abrir el proyecto',
  dialogFailed: 'No se pudo abrir el archivo',
  copyOpened: 'Copia abierta. Usa «Guardar como…» para conservarla como proyecto',
  draftQuestion: (nameHtml: string, when: string) =>
    `Se encontró un borrador de <b>«${nameHtml}»</b> con cambios más recientes que el archivo (guardado el ${when}). ` +
    'Suele pasar cuando el Engine se cerró sin guardar.<br>¿Quieres recuperar el borrador?',
  recover: 'Recuperar borrador',
  useFile: 'Usar el archivo',
} as const;

export interface OpenDeps {
  transport: BridgeTransport;
  store: ProjectStore;
  binding: FileBinding;
  now(): number;
  alert(text: string): Promise<void>;
  /** The draft question (HTML); true = recover the draft, false or Esc = use the file. */
  askDraft(html: string): Promise<boolean>;
  /** The safety review of a file's content; true = open it. */
  review(data: unknown): Promise<boolean>;
  /** The error translator: context, cause and the raw detail. */
  translate(e: unknown, context: string): string;
  escapeHtml(text: string): string;
  localTime(ms: number): string;
  /** Normalises the document (throws when it is not a project). */
  prepare(data: unknown): Project;
  /** Makes the document current (resets the File Binding, shows the editor). */
  show(doc: Project): void;
  status(text: string): void;
  updateTitle(): void;
}

const pathHeader = (path: string) => ({ 'x-vl-path': encodeURIComponent(path) });

async function readJson(d: OpenDeps, path: string, readContext: string, parseContext: string): Promise<{ data: unknown } | null> {
  let text: string;
  try {
    text = await vlRequest(d.transport, '/__vl/fs/read', pathHeader(path));
  } catch (e) {
    await d.alert(d.translate(e, readContext));
    return null;
  }
  try {
    return { data: JSON.parse(text) as unknown };
  } catch (e) {
    await d.alert(d.translate(e, parseContext));
    return null;
  }
}

function prepared(d: OpenDeps, data: unknown, context: string): Promise<Project | null> {
  try {
    return Promise.resolve(d.prepare(data));
  } catch (e) {
    return d.alert(d.translate(e, context)).then(() => null);
  }
}

async function chooseDraft(d: OpenDeps, file: unknown, path: string): Promise<StoredProject | null> {
  if (!isObject(file) || typeof file.pid !== 'string') return null;
  const draft = await d.store.draft(file.pid, path);
  if (!draft || !shouldOfferDraft(draft, file)) return null;
  const name = typeof draft.name === 'string' && draft.name ? draft.name : 'Sin nombre';
  const when = d.localTime(typeof draft.updated === 'number' ? draft.updated : 0);
  return (await d.askDraft(OPEN_MSG.draftQuestion(d.escapeHtml(name), when))) ? draft : null;
}

/** Opens a project file by path; `copy` opens it unbound (a backup). True when it opened. */
export async function openPath(d: OpenDeps, path: string, copy = false): Promise<boolean> {
  const read = await readJson(d, path, OPEN_MSG.readFailed, OPEN_MSG.parseFailed);
  if (!read) return false;
  const draft = copy ? null : await chooseDraft(d, read.data, path);
  // A draft comes from this computer: it skips the safety review.
  if (!draft && !(await d.review(read.data))) return false;
  const doc = await prepared(d, draft ?? read.data, OPEN_MSG.parseFailed);
  if (!doc) return false;
  d.show(doc);
  const b = d.binding;
  if (copy) {
    d.status(OPEN_MSG.copyOpened);
  } else {
    b.file = path;
    // A restored draft starts dirty, so the next save writes it into the file.
    b.saved = draft ? b.chg - 1 : b.chg;
    b.last = d.now();
    b.bkAt = 0;
  }
  d.updateTitle();
  return true;
}

export type OpenAnswer = { cancel: true } | { path: string; ext: string };

export function asOpenAnswer(v: unknown): OpenAnswer {
  if (isObject(v) && v.cancel === true) return { cancel: true };
  if (isObject(v) && typeof v.path === 'string' && v.path !== '') {
    return { path: v.path, ext: typeof v.ext === 'string' ? v.ext.toLowerCase() : '' };
  }
  throw new Error('La respuesta de VORAN Launcher no es válida');
}

/** "Explorar archivos…" inside the launcher: the native open dialog. */
export async function openFromDialog(d: OpenDeps): Promise<boolean> {
  let answer: OpenAnswer;
  try {
    answer = asOpenAnswer(await vlRequestJson(d.transport, '/__vl/fs/open'));
  } catch (e) {
    await d.alert(d.translate(e, OPEN_MSG.dialogFailed));
    return false;
  }
  if ('cancel' in answer) return false;
  if (answer.ext === 'vrn') return openPath(d, answer.path);
  // A legacy project or plain JSON is imported: no file is bound, the first save asks for one.
  const read = await readJson(d, answer.path, OPEN_MSG.dialogFailed, OPEN_MSG.dialogFailed);
  if (!read || !(await d.review(read.data))) return false;
  const doc = await prepared(d, read.data, OPEN_MSG.dialogFailed);
  if (!doc) return false;
  d.show(doc);
  d.updateTitle();
  return true;
}
