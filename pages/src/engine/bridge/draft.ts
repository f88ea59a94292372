// Draft recovery: when a file is opened, the browser's copy of the same project may hold work the
// file does not (the Engine closed without saving). Offer it only when it is newer and really
// different; a newer copy that differs only in its timestamps is the file itself.
import { isObject } from './request';

export type StoredProject = Record<string, unknown>;

// The store entry under the file's pid counts as its draft only when it was bound to this path.
export function draftFor(entry: unknown, path: string): StoredProject | null {
  return isObject(entry) && entry.vlFile === path ? entry : null;
}

const stamp = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

function withoutBookkeeping(doc: StoredProject): StoredProject {
  const copy = { ...doc };
  delete copy.updated;
  delete copy.vlFile;
  return copy;
}

// Key order differs between a file written by one build and a draft written by another; compare
// the values, not the text.
function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    return a.every((x, i) => sameValue(x, b[i]));
  }
  if (!isObject(a) || !isObject(b)) return false;
  const ka = Object.keys(a);
  if (ka.length !== Object.keys(b).length) return false;
  return ka.every((k) => Object.prototype.hasOwnProperty.call(b, k) && sameValue(a[k], b[k]));
}

export function shouldOfferDraft(draft: StoredProject | null, file: StoredProject): boolean {
  if (!draft) return false;
  if (!(stamp(draft.updated) > stamp(file.updated))) return false;
  return !sameValue(withoutBookkeeping(draft), withoutBookkeeping(file));
}
