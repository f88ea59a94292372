// The expression language: parse, evaluate, field rules, interpolation.
export type * from './context';
export type * from './tree';
export { VynError, isVynError } from './errors';
export { tokenize } from './tokenize';
export { parse, parseUncached, clearParseCache, parseCacheSize, PARSE_CACHE_LIMIT, MAX_NESTING } from './parse';
export { evaluate, evaluateText, compile, runCompiled } from './evaluate';
export { fieldValue, textFieldValue, compileField, instanceNumber, convert, compare, type FieldReader, type InstanceNumber } from './fields';
export { interpolate } from './interpolate';
export { registerFunction, builtin } from './builtins';
export { MAX_TEXT, TOO_LARGE } from './text_size';
export { dataFromEntry } from './data';
export { createEmptyWorld } from './empty_world';
export { truthy, toNum, toText, toValue, looseEq } from './values';
