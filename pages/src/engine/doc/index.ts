// The project document: types, creation, ids, normalisation, safety review, history, deletion,
// serialisation and the error translator.
export type * from './types';
export { createEmptyProject, createStarterProject } from './create';
export { newPid, newEventId, allocId, ensureId } from './ids';
export { normalise, NormaliseError, NO_LAYOUTS, NO_VALID_LAYOUTS } from './normalise';
export type { NormaliseStep } from './normalise_modules';
export { toIdentifier } from './names';
export { safetyReview, REVIEW_TITLE, REVIEW_QUESTION, REVIEW_OPEN, REVIEW_CANCEL } from './safety';
export { projectFileTooLarge, pickedFileTooLarge, pickerLimitMb, isProjectFileName } from './import_limits';
export { UndoHistory } from './history';
export { deleteObject, deleteFamily } from './delete_refs';
export { replacer, serialise, serialisePretty, exportFileName, EXPORTED_MESSAGE, DocumentTooDeepError, TOO_DEEP_DOCUMENT } from './serialise';
export { translateError, uncaughtStatus, UncaughtReporter } from './translate_error';
export { prepareForOpen, OPEN_FAILED_CONTEXT } from './open';
