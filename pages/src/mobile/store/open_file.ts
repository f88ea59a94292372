// Opening a project file on the device: size limit, JSON, the Engine's normalisation, and a new
// project id when the store already holds the same one.

import { NormaliseError, newPid, normalise, translateError, type Project } from '../../engine/doc/index';

const MB = 1_048_576;
export const MOBILE_FILE_LIMIT_MB = 150;
export const OPEN_CONTEXT = 'No se pudo abrir el proyecto';
export const OPENED_AS_COPY = 'Ya tenías ese proyecto: se abrió como copia';

/** The refusal of a file too large for the phone, or null when it may be read. */
export function fileTooLarge(bytes: number): string | null {
  if (bytes <= MOBILE_FILE_LIMIT_MB * MB) return null;
  return `Ese archivo pesa ${Math.ceil(bytes / MB)} MB, demasiado para abrirlo en el teléfono (máximo ${MOBILE_FILE_LIMIT_MB} MB).`;
}

export type OpenResult = { ok: true; doc: Project; copy: boolean } | { ok: false; message: string };

/** The sentence for a failure to open: the normaliser's own reason, or the translator's. */
export function openFailure(err: unknown): string {
  if (err instanceof NormaliseError) return `${OPEN_CONTEXT}: ${err.message}.`;
  return translateError(err, OPEN_CONTEXT).full;
}

/** Parses and normalises the text; `exists` tells whether the store already has a project id. */
export async function projectFromText(text: string, exists: (pid: string) => Promise<boolean>): Promise<OpenResult> {
  let doc: Project;
  try {
    doc = normalise(JSON.parse(text));
  } catch (err) {
    return { ok: false, message: openFailure(err) };
  }
  delete (doc as Record<string, unknown>).vlFile;
  let copy = false;
  try {
    if (await exists(doc.pid)) {
      doc.pid = newPid();
      copy = true;
    }
  } catch {
    /* an unreadable store cannot hold the id: keep it */
  }
  return { ok: true, doc, copy };
}
