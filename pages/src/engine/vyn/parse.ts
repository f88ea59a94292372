// Precedence-climbing parser of the expression language, plus the parse cache.
//
// Deeply nested input (thousands of parentheses, calls inside calls, `2^2^2^…`, `----1`) would
// overflow the call stack when parsed or evaluated, so the parser counts nesting levels and refuses
// more than MAX_NESTING. A level is one of: a parenthesised group, a call's or index's argument
// list, a unary operator, the right side of `^`, a ternary branch. A long flat chain such as
// `1+1+…+1` is not nesting: it parses in a loop and evaluates in a loop (evaluate.ts).

import { VynError } from './errors';
import { tokenize, type Token } from './tokenize';
import type { CallNode, MethodCallNode, Node, Range, RefNode } from './tree';

/** Most nesting levels accepted (see above for what counts as one). */
export const MAX_NESTING = 200;
export const TOO_DEEP = `La expresión tiene demasiados niveles anidados (el máximo es ${MAX_NESTING})`;

const LEVELS: Record<string, number> = {
  '||': 1,
  '|': 1,
  '&&': 2,
  '=': 3,
  '==': 3,
  '!=': 3,
  '<': 3,
  '>': 3,
  '<=': 3,
  '>=': 3,
  '&': 3.5,
  '+': 4,
  '-': 4,
  '*': 5,
  '/': 5,
  '%': 5,
  '^': 6,
};

class Parser {
  private pos = 0;
  private nesting = 0;

  constructor(
    private readonly src: string,
    private readonly toks: Token[],
  ) {}

  parseAll(): Node {
    const node = this.expression();
    const extra = this.toks[this.pos];
    if (extra) {
      throw new VynError(
        `Sobra «${this.text(extra)}» (¿falta un operador como + - * / entre valores?)`,
        [extra.a, extra.z],
      );
    }
    return node;
  }

  // ---- helpers ----------------------------------------------------------------------------------

  private peek(): Token | undefined {
    return this.toks[this.pos];
  }

  private isOp(tok: Token | undefined, op: string): boolean {
    return !!tok && tok.t === 'op' && tok.v === op;
  }

  private text(tok: Token): string {
    return this.src.slice(tok.a, tok.z);
  }

  /** Range of the current token, or an empty range at the end of the source. */
  private here(): Range {
    const tok = this.peek();
    return tok ? [tok.a, tok.z] : [this.src.length, this.src.length];
  }

  /** Parses one nesting level; more than MAX_NESTING levels fail at the token that opens it. */
  private nested<T>(at: Range, parse: () => T): T {
    if (this.nesting >= MAX_NESTING) throw new VynError(TOO_DEEP, at);
    this.nesting++;
    try {
      return parse();
    } finally {
      this.nesting--;
    }
  }


  // ---- grammar ----------------------------------------------------------------------------------

  private expression(): Node {
    return this.conditional();
  }

  private conditional(): Node {
    const c = this.binary(1);
    const q = this.peek();
    if (!this.isOp(q, '?')) return c;
    this.pos++;
    return this.nested([q!.a, q!.z], () => {
      const a = this.expression();
      if (!this.isOp(this.peek(), ':')) {
        throw new VynError('Falta «:» en el operador  condición ? si_cierto : si_falso', this.here());
      }
      this.pos++;
      const b = this.expression();
      return { k: 'tern', c, a, b, at: [c.at[0], b.at[1]] } as Node;
    });
  }

  // Operators of one level chain in a loop (left to right); only a tighter operator on the right
  // recurses, and `^` (right to left) counts as nesting.
  private binary(min: number): Node {
    let left = this.operand();
    for (;;) {
      const tok = this.peek();
      if (!tok || tok.t !== 'op') break;
      const op = tok.v as string;
      const level = Object.prototype.hasOwnProperty.call(LEVELS, op) ? LEVELS[op] : undefined;
      if (level === undefined || level < min) break;
      this.pos++;
      const right = op === '^' ? this.nested([tok.a, tok.z], () => this.binary(level)) : this.binary(level + 0.1);
      left = { k: 'bin', op: op === '==' ? '=' : op, l: left, r: right, oa: [tok.a, tok.z], at: [left.at[0], right.at[1]] };
    }
    return left;
  }

  private operand(): Node {
    const tok = this.peek();
    if (!tok) throw new VynError('La expresión está incompleta: falta un valor al final', this.here());
    this.pos++;
    if (tok.t === 'n' || tok.t === 's') return { k: 'n', v: tok.v, at: [tok.a, tok.z] };
    if (tok.t === 'id') return this.nameForm(tok);
    if (tok.v === '-' || tok.v === '!') {
      return this.nested([tok.a, tok.z], () => {
        const e = this.operand();
        return { k: 'un', op: tok.v as string, e, at: [tok.a, e.at[1]] } as Node;
      });
    }
    if (tok.v === '(') {
      return this.nested([tok.a, tok.z], () => {
        const e = this.expression();
        if (!this.isOp(this.peek(), ')')) throw new VynError('Falta cerrar el paréntesis «)»', this.here());
        this.pos++;
        return e;
      });
    }
    throw new VynError(`No se esperaba «${this.text(tok)}» aquí`, [tok.a, tok.z]);
  }

  /** Arguments after an opening parenthesis that has been consumed; returns them and the end. */
  private args(what: string): { args: Node[]; end: number } {
    const open = this.toks[this.pos - 1];
    return this.nested([open.a, open.z], () => this.argList(what));
  }

  private argList(what: string): { args: Node[]; end: number } {
    const args: Node[] = [];
    const close = this.peek();
    if (this.isOp(close, ')')) {
      this.pos++;
      return { args, end: close!.z };
    }
    for (;;) {
      args.push(this.expression());
      const tok = this.peek();
      if (this.isOp(tok, ',')) {
        this.pos++;
        continue;
      }
      if (this.isOp(tok, ')')) {
        this.pos++;
        return { args, end: tok!.z };
      }
      throw new VynError(`Falta «)» o «,» en la llamada a ${what}(…)`, this.here());
    }
  }

  /** `.name` repeated, appended to path/ps; returns the end of the last name. */
  private dottedNames(path: string[], ps: Range[], end: number): number {
    while (this.isOp(this.peek(), '.')) {
      const dot = this.peek()!;
      this.pos++;
      const name = this.peek();
      if (!name || name.t !== 'id') throw new VynError('Falta un nombre después del punto', [dot.a, dot.z]);
      this.pos++;
      path.push(name.v as string);
      ps.push([name.a, name.z]);
      end = name.z;
    }
    return end;
  }

  private nameForm(first: Token): Node {
    const name = first.v as string;
    const path = [name];
    const ps: Range[] = [[first.a, first.z]];
    if (this.isOp(this.peek(), '(')) {
      this.pos++;
      const { args, end } = this.args(name);
      if (args.length === 1 && this.isOp(this.peek(), '.')) {
        const last = this.dottedNames(path, ps, end);
        const ref: RefNode = { k: 'ref', path, ps, idx: args[0], at: [first.a, last] };
        return ref;
      }
      const call: CallNode = { k: 'call', f: name, a: args, fa: [first.a, first.z], at: [first.a, end] };
      return call;
    }
    const end = this.dottedNames(path, ps, first.z);
    if (path.length >= 2 && this.isOp(this.peek(), '(')) {
      this.pos++;
      const { args, end: close } = this.args(path.join('.'));
      const m: MethodCallNode = { k: 'mcall', path, ps, a: args, at: [first.a, close] };
      return m;
    }
    return { k: 'ref', path, ps, at: [first.a, end] };
  }
}

/** Parses one expression; throws a VynError with a Spanish message and the fault's range. */
export function parseUncached(src: string): Node {
  return new Parser(src, tokenize(src)).parseAll();
}

// ---- parse cache ----------------------------------------------------------------------------------

/** Texts kept before the cache is emptied. */
export const PARSE_CACHE_LIMIT = 500;
const cache = new Map<string, Node | VynError>();

/** Parses through the cache (errors are remembered too, so a broken field is not re-parsed on
 * every tick). The whole cache is emptied when it holds more than the limit. */
export function parse(src: string): Node {
  let hit = cache.get(src);
  if (hit === undefined) {
    if (cache.size > PARSE_CACHE_LIMIT) cache.clear();
    try {
      hit = parseUncached(src);
    } catch (e) {
      if (!(e instanceof VynError)) throw e;
      hit = e;
    }
    cache.set(src, hit);
  }
  if (hit instanceof VynError) throw new VynError(hit.message, hit.at);
  return hit;
}

export function parseCacheSize(): number {
  return cache.size;
}

export function clearParseCache(): void {
  cache.clear();
}
