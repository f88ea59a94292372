// Evaluation of expression trees. Each tree is compiled once into nested closures (kept beside the
// tree), so a field evaluated every tick costs a few function calls instead of a tree walk with a
// switch per node.

import type { Sol, VynContext, VynInstance, VynValue } from './context';
import { builtin, builtinsVersion, FunctionFailure, type BuiltinFn } from './builtins';
import { dataMethod, dataProperty } from './data';
import { VynError } from './errors';
import { parse } from './parse';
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
    case '<':
      return (c) => (lessThan(l(c), r(c)) ? 1 : 0);
    case '>':
      return (c) => {
        const a = l(c);
        return lessThan(r(c), a) ? 1 : 0;
      };
    case '<=':
      return (c) => (lessOrEqual(l(c), r(c)) ? 1 : 0);
    default: // '>='
      return (c) => {
        const a = l(c);
        return lessOrEqual(r(c), a) ? 1 : 0;
      };
  }
}

function compileCall(node: CallNode): Compiled {
  const args = node.a.map(compileNode);
  const count = args.length;
  const lower = node.f.toLowerCase();
  // Looked up again only when a module has registered functions since the last call.
  let fn: BuiltinFn | undefined;
  let seen = -1;
  return (c) => {
    const values: VynValue[] = new Array(count);
    for (let i = 0; i < count; i++) values[i] = args[i](c);
    if (seen !== builtinsVersion()) {
      seen = builtinsVersion();
      fn = builtin(lower);
    }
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
    throw new VynError(`función desconocida: ${node.f}`, node.fa);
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
    const param = c.W.frame ? frameParam(c, name) : undefined;
    if (param && param.kind === 'value') return param.value;
    const g = globalByName(c.W, name);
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

function compileDotted(node: RefNode): Compiled {
  const idx = node.idx ? compileNode(node.idx) : undefined;
  const [name, second] = node.path;
  const lowerName = name.toLowerCase();
  const lowerSecond = second.toLowerCase();
  const size = node.path.length;
  const rest = node.path.slice(1);
  const isSelf = !idx && lowerName === 'self';
  const dataCandidate = size === 2 && !idx;
  const getter = size === 2 ? instanceGetter(lowerSecond) : undefined;
  const noSuchProperty = `${name} no tiene la propiedad o variable «${rest.join('.')}»`;

  const instanceOf = (c: VynContext): VynInstance | VynValue => {
    if (isSelf) {
      if (!c.self) throw new VynError('Self necesita un objeto', node.ps[0]);
      return c.self;
    }
    const key = selectedKey(c, name, lowerName);
    if (key === undefined) {
      const sys = systemObject(name);
      if (!sys) throw new VynError(`objeto inexistente: ${name}`, node.ps[0]);
      return failing(node.at, () => systemObjectValue(sys, name, rest, c.W));
    }
    if (size === 2 && lowerSecond === 'count') {
      return isParamKey(c, name) ? pickedList(c, key).length : c.W.liveInstances(key).length;
    }
    if (size === 2 && lowerSecond === 'pickedcount') return pickedList(c, key).length;
    const list = pickedList(c, key);
    if (idx) {
      const i = Math.floor(toNum(idx(c)));
      const inst = list[i < 0 ? list.length + i : i];
      if (!inst) throw new VynError(`no existe la instancia ${name}(${i})`, node.at);
      return inst;
    }
    if (!list.length) throw new VynError(`no hay instancias seleccionadas de ${name}`, node.at);
    return list[0];
  };

  return (c) => {
    if (dataCandidate && c.W.data.size) {
      const ds = c.W.data.get(lowerName);
      if (ds) return failing(node.at, () => dataProperty(ds, name, second));
    }
    const found = instanceOf(c);
    if (typeof found !== 'object') return found;
    if (size === 2) {
      if (getter) return getter(found, c.W);
      const iv = instanceVariable(found, second);
      if (iv !== undefined) return iv;
      throw new VynError(noSuchProperty, node.at);
    }
    if (size === 3) return failing(node.at, () => behaviourValue(found, name, second, node.path[2], c.W));
    throw new VynError(noSuchProperty, node.at);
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
      fn = compileBinary(node);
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
    return new VynError(isStackOverflow(e) ? RUNAWAY : 'El resultado de la expresión es demasiado grande', at);
  }
  return e;
}

/** Evaluates a parsed tree: a number or a text (booleans are 1 and 0), or a VynError. */
export function evaluate(tree: Node, ctx: VynContext): VynValue {
  if (active >= MAX_ACTIVE) throw new VynError(RUNAWAY, tree.at);
  active++;
  try {
    return compileNode(tree)(ctx);
  } catch (e) {
    throw asVynError(e, tree.at);
  } finally {
    active--;
  }
}

/** The closure for a tree, for callers that evaluate the same field many times. */
export function compile(tree: Node): Compiled {
  return compileNode(tree);
}

/** Parses (through the cache) and evaluates a source text. */
export function evaluateText(src: string, ctx: VynContext): VynValue {
  return evaluate(parse(src), ctx);
}
