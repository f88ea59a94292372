// The behaviour type registry's shapes and the reading of a behaviour copy's parameters: every
// value comes out a finite number inside its range, so no step ever sees NaN or a wrong type.

export interface BehaviourParam {
  k: string;
  l: string; // Spanish label
  d: number; // default
  t?: 'b' | 's' | 'c'; // on/off (1/0), a choice among `o`, a colour; number when absent
  o?: string[];
  parent?: string; // shown only when this on/off parameter is on
  min?: number;
  max?: number;
}

export interface BehaviourType {
  key: string;
  label: string;
  icon: string;
  params: BehaviourParam[];
}

export type Params = Record<string, number>;

// A value that had to be replaced: reported once per run by the caller.
export interface BadParam {
  type: BehaviourType;
  param: BehaviourParam;
  raw: unknown;
  used: number;
}

function toNumber(raw: unknown): number {
  if (typeof raw === 'number') return raw;
  if (typeof raw === 'boolean') return raw ? 1 : 0;
  if (typeof raw === 'string' && raw.trim() !== '') return Number(raw);
  return NaN;
}

// Reads one parameter: missing values take the default silently; values of the wrong type or
// outside the range are replaced (default, or the nearest bound) and reported.
export function readParam(type: BehaviourType, param: BehaviourParam, raw: unknown, bad?: (b: BadParam) => void): number {
  if (raw === undefined || raw === null || raw === '') return param.d;
  let v = toNumber(raw);
  let used = v;
  if (!Number.isFinite(v)) used = param.d;
  else if (param.t === 'b') return v ? 1 : 0;
  else if (param.t === 's') {
    const n = param.o ? param.o.length : 1;
    v = Math.round(v);
    if (v >= 0 && v < n) return v;
    used = param.d;
  } else if (param.min !== undefined && v < param.min) used = param.min;
  else if (param.max !== undefined && v > param.max) used = param.max;
  else return v;
  bad?.({ type, param, raw, used });
  return used;
}

export function readParams(type: BehaviourType, p: unknown, out: Params, bad?: (b: BadParam) => void): Params {
  const src = p && typeof p === 'object' ? (p as Record<string, unknown>) : {};
  for (const param of type.params) out[param.k] = readParam(type, param, src[param.k], bad);
  return out;
}

// The `p` of a newly added behaviour: every parameter at its default.
export function defaultParams(type: BehaviourType): Record<string, number> {
  const out: Record<string, number> = {};
  for (const param of type.params) out[param.k] = param.d;
  return out;
}
