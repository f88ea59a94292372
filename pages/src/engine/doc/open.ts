// The document side of opening a project: normalise, remember the store key when it differs from
// the project id, drop the launcher file binding. The editor then makes it current.

import { normalise } from './normalise';
import type { NormaliseStep } from './normalise_modules';
import type { Project } from './types';

export const OPEN_FAILED_CONTEXT = 'No se pudo abrir el proyecto';

export function prepareForOpen(input: unknown, storeKey?: string, steps: readonly NormaliseStep[] = []): Project {
  const doc = normalise(input, steps);
  if (storeKey && storeKey !== doc.pid) doc._key = storeKey;
  else delete doc._key;
  delete (doc as Record<string, unknown>).vlFile;
  return doc;
}
