// Evaluation of expression trees. Each tree is compiled once into nested closures (kept beside the
// tree), so a field evaluated every tick costs a few function calls instead of a tree walk with a
// switch per node.

import type { Sol, VynContext, VynInstance, VynValue } from './context';
import { builtin, builtinsVersion, FunctionFailure, numericForm, type BuiltinFn, type Numeric } from './builtins';
import { dataMethod, dataProperty } from './data';
import { VynError } from './errors';
import { parse } from './parse';
import { TOO_LARGE } from './text_size';
import {
  behaviourValue,
  frameParam,
  globalByName,
  instanceGetter,
  instanceVariable,
  systemObject,
  systemObjectValue,
  systemValue,
} from './references';
import type { BinaryNode, CallNode, MethodCallNode, Node, Range, RefNode } from './tree';
import { lessOrEqual, lessThan, looseEq, toNum, toText, toValue, truthy } from './values';

export type Compiled = (ctx: VynContext) => VynValue;

const compiled = new WeakMap<Node, Compiled>();

/** Runs `fn`, turning a function-level failure into a VynError on `at`. */
function failing<T>(at: Range, fn: () => T): T {
  try {
    return fn();
  } catch (e) {
    if (e instanceof FunctionFailure) throw new VynError(e.message, at);
    throw e;
  }
}

const isText = (v: VynValue) => typeof v === 'string';

function compileBinary(node: BinaryNode): Compiled {
  const l = compileNode(node.l);
  const r = compileNode(node.r);
  switch (node.op) {
    case '&&':
      return (c) => (truthy(l(c)) && truthy(r(c)) ? 1 : 0);
    case '||':
      return (c) => (truthy(l(c)) || truthy(r(c)) ? 1 : 0);
    case '|':
      return (c) => {
        const a = l(c);
        const b = r(c);
        return truthy(a) || truthy(b) ? 1 : 0;
      };
    case '&':
      return (c) => {
        const a = l(c);
        const b = r(c);
        if (isText(a) || isText(b)) return toText(a) + toText(b);
        return truthy(a) && truthy(b) ? 1 : 0;
      };
    case '+':
      return (c) => {
        const a = l(c);
        const b = r(c);
        if (typeof a === 'number' && typeof b === 'number') return a + b;
        return toText(a) + toText(b);
      };
    case '-':
      return (c) => toNum(l(c)) - toNum(r(c));
    case '*':
      return (c) => toNum(l(c)) * toNum(r(c));
    case '/':
      return (c) => toNum(l(c)) / toNum(r(c));
    case '%':
      return (c) => toNum(l(c)) % toNum(r(c));
    case '^':
      return (c) => Math.pow(toNum(l(c)), toNum(r(c)));
    case '=':
      return (c) => (looseEq(l(c), r(c)) ? 1 : 0);
    case '!=':
      return (c) => (looseEq(l(c), r(c)) ? 0 : 1);
    // Two numbers (the usual case) compare directly; the shared rules handle texts.
    case '<':
      return (c) => {
        const a = l(c);
        const b = r(c);
        if (typeof a === 'number' && typeof b === 'number') return a < b ? 1 : 0;
        return lessThan(a, b) ? 1 : 0;
      };
    case '>':
      return (c) => {
        const a = l(c);
        const b = r(c);
        if (typeof a === 'number' && typeof b === 'number') return a > b ? 1 : 0;
        return lessThan(b, a) ? 1 : 0;
      };
    case '<=':
      return (c) => {
        const a = l(c);
        const b = r(c);
        if (typeof a === 'number' && typeof b === 'number') return a <= b ? 1 : 0;
        return lessOrEqual(a, b) ? 1 : 0;
      };
    default: // '>='
      return (c) => {
        const a = l(c);
        const b = r(c);
        if (typeof a === 'number' && typeof b === 'number') return a >= b ? 1 : 0;
        return lessOrEqual(b, a) ? 1 : 0;
      };
  }
}

// ---- long chains ----------------------------------------------------------------------------
// `1+1+…+1` parses into a tree as deep as it is long (each operator's left side is the chain so
// far). Nested closures would recurse once per term; from LONG_CHAIN operators on, the chain is
// compiled into one loop instead: the leftmost operand, then each operator with its right side,
// in the same order and with the same short-circuits as the nested form.
const LONG_CHAIN = 8;

function chainLength(node: BinaryNode): number {
  let n = 0;
  for (let x: Node = node; x.k === 'bin' && n < LONG_CHAIN; x = x.l) n++;
  return n;
}

type Step = (a: VynValue, r: Compiled, c: VynContext) => VynValue;

// Each operator on two computed values: the same rules as compileBinary's closures.
const COMBINE: Record<string, (a: VynValue, b: VynValue) => VynValue> = {
  '|': (a, b) => (truthy(a) || truthy(b) ? 1 : 0),
  '&': (a, b) => (isText(a) || isText(b) ? toText(a) + toText(b) : truthy(a) && truthy(b) ? 1 : 0),
  '+': (a, b) => (typeof a === 'number' && typeof b === 'number' ? a + b : toText(a) + toText(b)),
  '-': (a, b) => toNum(a) - toNum(b),
  '*': (a, b) => toNum(a) * toNum(b),
  '/': (a, b) => toNum(a) / toNum(b),
  '%': (a, b) => toNum(a) % toNum(b),
  '^': (a, b) => Math.pow(toNum(a), toNum(b)),
  '=': (a, b) => (looseEq(a, b) ? 1 : 0),
  '!=': (a, b) => (looseEq(a, b) ? 0 : 1),
  '<': (a, b) => (typeof a === 'number' && typeof b === 'number' ? (a < b ? 1 : 0) : lessThan(a, b) ? 1 : 0),
  '>': (a, b) => (typeof a === 'number' && typeof b === 'number' ? (a > b ? 1 : 0) : lessThan(b, a) ? 1 : 0),
  '<=': (a, b) => (typeof a === 'number' && typeof b === 'number' ? (a <= b ? 1 : 0) : lessOrEqual(a, b) ? 1 : 0),
  '>=': (a, b) => (typeof a === 'number' && typeof b === 'number' ? (a >= b ? 1 : 0) : lessOrEqual(b, a) ? 1 : 0),
};

function chainStep(op: string): Step {
  if (op === '&&') return (a, r, c) => (truthy(a) && truthy(r(c)) ? 1 : 0);
  if (op === '||') return (a, r, c) => (truthy(a) || truthy(r(c)) ? 1 : 0);
  const f = COMBINE[op];
  return (a, r, c) => f(a, r(c));
}

function compileChain(top: BinaryNode): Compiled {
  const steps: BinaryNode[] = [];
  let x: Node = top;
  while (x.k === 'bin') {
    steps.push(x);
    x = x.l;
  }
  steps.reverse();
  const first = compileNode(x);
  const rights = steps.map((s) => compileNode(s.r));
  const ops = steps.map((s) => chainStep(s.op));
  return (c) => {
    let v = first(c);
    for (let i = 0; i < ops.length; i++) v = ops[i](v, rights[i], c);
    return v;
  };
}

/** Evaluates a call's arguments left to right into a fresh array. The common small counts build
 * the array as a literal: a packed array, which the functions then read faster than one made with
 * `new Array(n)` and filled (a holey array). */
function compileArgs(nodes: Node[]): (c: VynContext) => VynValue[] {
  const args = nodes.map(compileNode);
  const [a, b, d, e] = args;
  switch (args.length) {
    case 0:
      return () => [];
    case 1:
      return (c) => [a(c)];
    case 2:
      return (c) => {
        const x = a(c);
        return [x, b(c)];
      };
    case 3:
      return (c) => {
        const x = a(c);
        const y = b(c);
        return [x, y, d(c)];
      };
    case 4:
      return (c) => {
        const x = a(c);
        const y = b(c);
        const z = d(c);
        return [x, y, z, e(c)];
      };
    default:
      return (c) => {
        const values: VynValue[] = [];
        for (let i = 0; i < args.length; i++) values.push(args[i](c));
        return values;
      };
  }
}

/** A call of a plain-number function form with one to three arguments; undefined otherwise. */
function numericCall(args: Compiled[], f: Numeric): Compiled | undefined {
  const [a, b, d] = args;
  switch (args.length) {
    case 1:
      return (c) => f(toNum(a(c)));
    case 2:
      return (c) => {
        const x = toNum(a(c));
        return f(x, toNum(b(c)));
      };
    case 3:
      return (c) => {
        const x = toNum(a(c));
        const y = toNum(b(c));
        return f(x, y, toNum(d(c)));
      };
  }
  return undefined;
}

function compileCall(node: CallNode): Compiled {
  const args = node.a.map(compileNode);
  const argsOf = compileArgs(node.a);
  const lower = node.f.toLowerCase();
  // Looked up again only when a module has registered functions since the last call.
  let fn: BuiltinFn | undefined;
  let direct: Compiled | undefined;
  let seen = -1;
  const lookUp = () => {
    seen = builtinsVersion();
    fn = builtin(lower);
    const form = fn && numericForm(fn, args.length);
    direct = form ? numericCall(args, form) : undefined;
  };
  return (c) => {
    if (seen !== builtinsVersion()) lookUp();
    if (direct) return direct(c);
    const values = argsOf(c);
    if (fn) {
      try {
        return fn(values, c);
      } catch (e) {
        if (e instanceof FunctionFailure) throw new VynError(e.message, node.at);
        throw e;
      }
    }
    const result = c.W.callFunction?.(lower, values, c);
    if (result !== undefined) return result;
    // An unknown name is most often a function of a sheet this one does not include: the message
    // says so, because that is what the author has to fix.
    throw new VynError(`La función «${node.f}» no existe o su event sheet no está incluida en esta hoja`, node.fa);
  };
}

function compileMethodCall(node: MethodCallNode): Compiled {
  const args = node.a.map(compileNode);
  const written = node.path.join('.');
  return (c) => {
    const ds = node.path.length === 2 ? c.W.data.get(node.path[0].toLowerCase()) : undefined;
    if (!ds) {
      throw new VynError(
        `«${written}(…)» no existe: solo los arrays y diccionarios tienen métodos con paréntesis`,
        node.at,
      );
    }
    const values = args.map((a) => a(c));
    return failing(node.at, () => dataMethod(ds, node.path[0], node.path[1], values));
  };
}

/** A one-name reference: true/false, function parameter, global, system value. */
function compileName(node: RefNode): Compiled {
  const name = node.path[0];
  const lower = name.toLowerCase();
  if (lower === 'true') return () => 1;
  if (lower === 'false') return () => 0;
  const sys = systemValue(lower);
  return (c) => {
    const W = c.W;
    if (W.frame) {
      const param = frameParam(c, name);
      if (param && param.kind === 'value') return param.value;
    }
    // The usual case first: a number or text global under its exact name.
    const exact = W.globals.get(name);
    if (typeof exact === 'number' || typeof exact === 'string') return exact;
    const g = exact === undefined ? globalByName(W, name) : exact;
    if (g !== undefined) return toValue(g);
    if (sys) return sys(c.W);
    throw new VynError(`variable o expresión desconocida: ${name}`, node.at);
  };
}

/** Type key an object name selects: an object or family parameter of the running function, then a
 * type or family name (exact, then any case); undefined when it names no object. */
function selectedKey(c: VynContext, name: string, lower: string): string | undefined {
  if (c.W.frame) {
    const param = frameParam(c, name);
    if (param && param.kind === 'obj') return param.key;
  }
  const exact = c.W.typesByName.get(name);
  if (exact) return exact.key;
  for (const [n, type] of c.W.typesByName) if (n.toLowerCase() === lower) return type.key;
  return undefined;
}

function pickedList(c: VynContext, key: string): VynInstance[] {
  return c.W.picked(c.sol as Sol | null, key);
}

function isParamKey(c: VynContext, name: string): boolean {
  const param = c.W.frame ? frameParam(c, name) : undefined;
  return !!param && param.kind === 'obj';
}

/** Reader of `Object.Name` on an instance: a built-in property, else an instance variable (exact
 * name, then any case); undefined when the instance has neither. */
function propertyReader(prop: string): (inst: VynInstance, W: VynContext['W']) => VynValue | undefined {
  const getter = instanceGetter(prop.toLowerCase());
  if (getter) return getter;
  return (inst) => {
    // Fast path for the usual case: variables in a plain object under their exact name.
    const iv = inst.iv;
    if (iv !== null && typeof iv === 'object' && Object.hasOwn(iv, prop)) {
      const v = iv[prop];
      if (typeof v === 'number' || typeof v === 'string') return v;
    }
    return instanceVariable(inst, prop);
  };
}

function compileDotted(node: RefNode): Compiled {
  const idx = node.idx ? compileNode(node.idx) : undefined;
  const [name, second] = node.path;
  const lowerName = name.toLowerCase();
  const lowerSecond = second.toLowerCase();
  const size = node.path.length;
  const rest = node.path.slice(1);
  const isSelf = !idx && lowerName === 'self';
  const dataCandidate = size === 2 && !idx;
  const isCount = size === 2 && lowerSecond === 'count';
  const isPickedCount = size === 2 && lowerSecond === 'pickedcount';
  const read = size === 2 ? propertyReader(second) : undefined;
  const noSuchProperty = `${name} no tiene la propiedad o variable «${rest.join('.')}»`;

  /** The value once the instance is known: a property (two names) or a behaviour value (three). */
  const valueOf = (inst: VynInstance, c: VynContext): VynValue => {
    if (read) {
      const v = read(inst, c.W);
      if (v !== undefined) return v;
      throw new VynError(noSuchProperty, node.at);
    }
    if (size === 3) return failing(node.at, () => behaviourValue(inst, name, second, node.path[2], c.W));
    throw new VynError(noSuchProperty, node.at);
  };

  /** `Data.Property` comes first when the name is an array or dictionary. */
  const dataValue = (c: VynContext): VynValue | undefined => {
    const ds = c.W.data.get(lowerName);
    return ds ? failing(node.at, () => dataProperty(ds, name, second)) : undefined;
  };

  if (isSelf) {
    return (c) => {
      if (dataCandidate && c.W.data.size) {
        const v = dataValue(c);
        if (v !== undefined) return v;
      }
      const self = c.self;
      if (!self) throw new VynError('Self necesita un objeto', node.ps[0]);
      return valueOf(self, c);
    };
  }

  return (c) => {
    if (dataCandidate && c.W.data.size) {
      const v = dataValue(c);
      if (v !== undefined) return v;
    }
    const key = selectedKey(c, name, lowerName);
    if (key === undefined) {
      const sys = systemObject(name);
      if (!sys) throw new VynError(`objeto inexistente: ${name}`, node.ps[0]);
      return failing(node.at, () => systemObjectValue(sys, name, rest, c.W));
    }
    if (isCount) return isParamKey(c, name) ? pickedList(c, key).length : c.W.liveInstances(key).length;
    if (isPickedCount) return pickedList(c, key).length;
    const list = pickedList(c, key);
    if (idx) {
      const i = Math.floor(toNum(idx(c)));
      const inst = list[i < 0 ? list.length + i : i];
      if (!inst) throw new VynError(`no existe la instancia ${name}(${i})`, node.at);
      return valueOf(inst, c);
    }
    if (!list.length) throw new VynError(`no hay instancias seleccionadas de ${name}`, node.at);
    return valueOf(list[0], c);
  };
}

function compileNode(node: Node): Compiled {
  let fn = compiled.get(node);
  if (fn) return fn;
  switch (node.k) {
    case 'n': {
      const v = node.v;
      fn = () => v;
      break;
    }
    case 'un': {
      const e = compileNode(node.e);
      fn = node.op === '-' ? (c) => -toNum(e(c)) : (c) => (truthy(e(c)) ? 0 : 1);
      break;
    }
    case 'bin':
      fn = chainLength(node) >= LONG_CHAIN ? compileChain(node) : compileBinary(node);
      break;
    case 'tern': {
      const cond = compileNode(node.c);
      const a = compileNode(node.a);
      const b = compileNode(node.b);
      fn = (c) => (truthy(cond(c)) ? a(c) : b(c));
      break;
    }
    case 'call':
      fn = compileCall(node);
      break;
    case 'mcall':
      fn = compileMethodCall(node);
      break;
    case 'ref':
      fn = node.path.length === 1 && !node.idx ? compileName(node) : compileDotted(node);
      break;
  }
  compiled.set(node, fn);
  return fn;
}

/** Evaluations running inside one another (user functions called from expressions). */
let active = 0;
const MAX_ACTIVE = 256;
const RUNAWAY = 'La expresión se repite sin fin (demasiadas llamadas anidadas)';

function isStackOverflow(e: RangeError): boolean {
  try {
    return e.message.includes('call stack');
  } catch {
    return true; // no stack left even to look at the message
  }
}

/** JavaScript engine failures that input can provoke (huge texts, runaway recursion) become VYN
 * errors on the whole expression. Errors of other kinds (the runtime's own) pass through. */
function asVynError(e: unknown, at: Range): unknown {
  if (e instanceof RangeError) {
    return new VynError(isStackOverflow(e) ? RUNAWAY : TOO_LARGE, at);
  }
  return e;
}

/** Runs a tree's closure (from `compile`) with the guards of `evaluate`: nesting limit, and engine
 * failures that input can provoke reported as VYN errors on `at` (the tree's range). */
export function runCompiled(fn: Compiled, at: Range, ctx: VynContext): VynValue {
  if (active >= MAX_ACTIVE) throw new VynError(RUNAWAY, at);
  active++;
  try {
    return fn(ctx);
  } catch (e) {
    throw asVynError(e, at);
  } finally {
    active--;
  }
}

/** Evaluates a parsed tree: a number or a text (booleans are 1 and 0), or a VynError. */
export function evaluate(tree: Node, ctx: VynContext): VynValue {
  return runCompiled(compileNode(tree), tree.at, ctx);
}

/** The closure for a tree, for callers that evaluate the same field many times. */
export function compile(tree: Node): Compiled {
  return compileNode(tree);
}

/** Parses (through the cache) and evaluates a source text. */
export function evaluateText(src: string, ctx: VynContext): VynValue {
  return evaluate(parse(src), ctx);
}
