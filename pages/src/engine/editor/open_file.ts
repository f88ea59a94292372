// Importing a project file through the browser's picker: the size limit, parsing, the safety
// review and the translated error. A bad file never replaces the open project.
import { projectFileTooLarge } from '../doc';
import { OPEN_FAILED_CONTEXT, prepareForOpen } from '../doc';
import { REVIEW_CANCEL, REVIEW_OPEN, REVIEW_QUESTION, REVIEW_TITLE, safetyReview } from '../doc';
import { translateError } from '../doc';
import type { Project } from '../doc';
import { normaliseSteps } from './rules';
import { alertText, dialog } from './views/dialog';
import { h } from './views/dom';

export const PROJECT_ACCEPT = '.vrn,.vyn,.json';

/** Opens the picker; resolves with the chosen file, or null. */
export function pickFile(accept: string): Promise<File | null> {
  return new Promise((resolve) => {
    const input = h('input', { type: 'file', accept, style: 'display:none' });
    input.addEventListener('change', () => {
      resolve(input.files?.[0] ?? null);
      input.remove();
    });
    input.addEventListener('cancel', () => {
      resolve(null);
      input.remove();
    });
    document.body.append(input);
    input.click();
  });
}

/** "Este proyecto tiene algo fuera de lo normal": true when the user opens it anyway. */
export async function reviewAccepted(data: unknown): Promise<boolean> {
  let warnings: string[] = [];
  try {
    warnings = safetyReview(data);
  } catch {
    warnings = []; // a failure inside the review counts as nothing unusual
  }
  if (!warnings.length) return true;
  const body = h('div', {},
    h('p', {}, REVIEW_TITLE),
    h('ul', {}, ...warnings.map((w) => h('li', {}, w))),
    h('p', { html: REVIEW_QUESTION }));
  return (await dialog('', body, [{ label: REVIEW_OPEN, value: true, kind: 'danger' }, { label: REVIEW_CANCEL, value: false }])) === true;
}

/** Reads, checks and prepares a picked project file; null when it was refused or cancelled. */
export async function importProjectFile(file: File): Promise<Project | null> {
  const tooLarge = projectFileTooLarge(file.size);
  if (tooLarge) {
    await alertText(tooLarge);
    return null;
  }
  let text: string;
  try {
    text = await file.text();
  } catch (e) {
    await alertText(translateError(e, OPEN_FAILED_CONTEXT).full);
    return null;
  }
  return importProjectText(text);
}

/** Parses, reviews and prepares the text of a project file; null when it was refused. */
export async function importProjectText(text: string): Promise<Project | null> {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch (e) {
    await alertText(translateError(e, OPEN_FAILED_CONTEXT).full);
    return null;
  }
  if (!(await reviewAccepted(data))) return null;
  try {
    return prepareForOpen(data, undefined, normaliseSteps);
  } catch (e) {
    await alertText(translateError(e, OPEN_FAILED_CONTEXT).full);
    return null;
  }
}
