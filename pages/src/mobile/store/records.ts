// Records of the Mobile Project Store and the project list built from them.

import { replacer, type Project } from '../../engine/doc/index';
import { countsLine } from '../model/objects';

export interface StoredRecord {
  pid: string;
  name: string;
  updated: number;
  thumb: string;
  data: Record<string, unknown>;
}

/** Member that marks a copy of a Host's project (never kept on the device). */
export const HOST_PID = 'hostPid';
/** Member that marks a ZozuRivoz board (listed on its own screen, not here). */
export const ZOZU_FLAG = 'wb';

/** The first frame of the current animation of the first sprite type, or ''. */
export function thumbnailOf(doc: Project): string {
  for (const l of doc.layouts) {
    for (const o of l.objects) {
      if (o.type !== 'sprite' || (o.tp !== undefined && o.tp !== o.id)) continue;
      const anims = Array.isArray(o.anims) ? o.anims : [];
      const anim = anims.find((a) => a.id === o.cur) ?? anims[0];
      const d = anim?.frames?.[0]?.d;
      return typeof d === 'string' ? d : '';
    }
  }
  return '';
}

export function toRecord(doc: Project, now = Date.now()): StoredRecord {
  return {
    pid: doc.pid,
    name: doc.name,
    updated: now,
    thumb: thumbnailOf(doc),
    data: JSON.parse(JSON.stringify(doc, replacer)) as Record<string, unknown>,
  };
}

/** A record read back from the store is usable when its key members have their types. */
export function isUsableRecord(r: unknown): r is StoredRecord {
  if (!r || typeof r !== 'object') return false;
  const x = r as Record<string, unknown>;
  return typeof x.pid === 'string' && !!x.data && typeof x.data === 'object' && !Array.isArray(x.data);
}

export interface ListRow {
  pid: string;
  name: string;
  updated: number;
  thumb: string;
  counts: string;
}

/**
 * The list "Proyectos guardados en este dispositivo": newest first, without boards and without
 * Host copies (answered apart so the caller deletes them).
 */
export function buildList(records: unknown[]): { rows: ListRow[]; hostCopies: string[] } {
  const rows: ListRow[] = [];
  const hostCopies: string[] = [];
  for (const r of records) {
    if (!isUsableRecord(r)) continue;
    if (r.data[HOST_PID]) {
      hostCopies.push(r.pid);
      continue;
    }
    if (r.data[ZOZU_FLAG]) continue;
    rows.push({
      pid: r.pid,
      name: typeof r.name === 'string' && r.name ? r.name : 'Sin nombre',
      updated: typeof r.updated === 'number' ? r.updated : 0,
      thumb: typeof r.thumb === 'string' && r.thumb.startsWith('data:image/') ? r.thumb : '',
      counts: countsLine(r.data),
    });
  }
  rows.sort((a, b) => b.updated - a.updated);
  return { rows, hostCopies };
}
