// Exporting a project: the document without "_" members, indented by one space, under a file
// name made from the project name.

import { replacer, type Project } from '../../engine/doc/index';

export function exportText(doc: Project | Record<string, unknown>): string {
  return JSON.stringify(doc, replacer, 1);
}

/** Runs of characters other than letters, digits, "_" and "-" become "_"; empty → "proyecto". */
export function exportName(name: unknown, inHost: boolean): string {
  const base = typeof name === 'string' ? name.replace(/[^\p{L}\p{Nd}_-]+/gu, '_') : '';
  return (base || 'proyecto') + (inHost ? '.json' : '.vrn');
}

export const DOWNLOAD_DECLINED = 'Descarga cancelada';
export const HOST_CANNOT_SAVE = 'Esta app no puede guardar archivos: abre la página en un navegador';
export const downloadingMessage = (name: string) => `Descargando ${name}`;

/** The message for a refusal of an embedding host's downloads service. */
export function hostRefusal(err: unknown): string {
  const e = err as { code?: unknown; message?: unknown } | null;
  const code = String(e?.code ?? e?.message ?? err ?? '');
  if (code.includes('declined')) return DOWNLOAD_DECLINED;
  if (code.includes('host_unavailable')) return HOST_CANNOT_SAVE;
  return HOST_CANNOT_SAVE;
}
