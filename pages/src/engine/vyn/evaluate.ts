// Evaluation of expression trees. Each tree is compiled once into nested closures (kept beside the
// tree), so a field evaluated every tick costs a few function calls instead of a tree walk with a
// switch per node.

import type { Sol, VynContext, VynInstance, VynValue } from './context';
import { builtin, FunctionFailure } from './builtins';
import { dataMethod, dataProperty } from './data';
import { VynError } from './errors';
import { parse } from './parse';
import {
  behaviourValue,
  frameParam,
  globalByName,
  instanceProperty,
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
  const lower = node.f.toLowerCase();
  const evalArgs = (c: VynContext) => {
    const out: VynValue[] = new Array(args.length);
    for (let i = 0; i < args.length; i++) out[i] = args[i](c);
    return out;
  };
  return (c) => {
    const values = evalArgs(c);
    // Looked up at call time: modules may register functions after this tree was compiled.
    const fn = builtin(lower);
    if (fn) return failing(node.at, () => fn(values, c));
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

interface Selection {
  /** Type key whose instances the name selects, or null for `Self`. */
  key: string | null;
  /** Key is a function parameter's (its Count counts picked instances). */
  param: boolean;
}

/** What the first name of a dotted reference selects; undefined when it is no object at all. */
function selection(c: VynContext, node: RefNode): Selection | undefined {
  const name = node.path[0];
  if (!node.idx && name.toLowerCase() === 'self') return { key: null, param: false };
  const param = c.W.frame ? frameParam(c, name) : undefined;
  if (param && param.kind === 'obj') return { key: param.key, param: true };
  const exact = c.W.typesByName.get(name);
  if (exact) return { key: exact.key, param: false };
  const lower = name.toLowerCase();
  for (const [n, type] of c.W.typesByName) if (n.toLowerCase() === lower) return { key: type.key, param: false };
  return undefined;
}

function pickedList(c: VynContext, key: string): VynInstance[] {
  return c.W.picked(c.sol as Sol | null, key);
}

function compileDotted(node: RefNode): Compiled {
  const idx = node.idx ? compileNode(node.idx) : undefined;
  const [name, second] = node.path;
  const lowerSecond = second.toLowerCase();
  const rest = node.path.slice(1);
  return (c) => {
    if (node.path.length === 2 && !idx) {
      const ds = c.W.data.get(name.toLowerCase());
      if (ds) return failing(node.at, () => dataProperty(ds, name, second));
    }
    const sel = selection(c, node);
    if (!sel) {
      const sys = systemObject(name);
      if (sys) return failing(node.at, () => systemObjectValue(sys, name, rest, c.W));
      throw new VynError(`objeto inexistente: ${name}`, node.ps[0]);
    }
    let inst: VynInstance | undefined;
    if (sel.key === null) {
      inst = c.self ?? undefined;
      if (!inst) throw new VynError('Self necesita un objeto', node.ps[0]);
    } else {
      if (node.path.length === 2 && lowerSecond === 'count') {
        return sel.param ? pickedList(c, sel.key).length : c.W.liveInstances(sel.key).length;
      }
      if (node.path.length === 2 && lowerSecond === 'pickedcount') return pickedList(c, sel.key).length;
      const list = pickedList(c, sel.key);
      if (idx) {
        const i = Math.floor(toNum(idx(c)));
        inst = list[i < 0 ? list.length + i : i];
        if (!inst) throw new VynError(`no existe la instancia ${name}(${i})`, node.at);
      } else {
        inst = list[0];
        if (!inst) throw new VynError(`no hay instancias seleccionadas de ${name}`, node.at);
      }
    }
    const found = inst;
    if (node.path.length === 2) return failing(node.at, () => instanceProperty(found, name, second, c.W));
    if (node.path.length === 3) return failing(node.at, () => behaviourValue(found, name, second, node.path[2], c.W));
    throw new VynError(`${name} no tiene la propiedad o variable «${rest.join('.')}»`, node.at);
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
