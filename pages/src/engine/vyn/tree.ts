// The expression tree produced by the parser. Every node carries `at` = [start, end) in the source.

import type { VynValue } from './context';

export type Range = [number, number];

export interface LitNode {
  k: 'n';
  v: VynValue;
  at: Range;
}

export interface UnaryNode {
  k: 'un';
  op: '-' | '!';
  e: Node;
  at: Range;
}

export interface BinaryNode {
  k: 'bin';
  /** `==` is stored as `=`, `<>` as `!=`. */
  op: string;
  l: Node;
  r: Node;
  /** Operator range. */
  oa: Range;
  at: Range;
}

export interface TernaryNode {
  k: 'tern';
  c: Node;
  a: Node;
  b: Node;
  at: Range;
}

export interface CallNode {
  k: 'call';
  f: string;
  a: Node[];
  /** Range of the function name. */
  fa: Range;
  at: Range;
}

/** Variable, system value, `Object.Property`, `Object(index).Property`, `Object.Behaviour.Key`,
 * `Data.Property`. */
export interface RefNode {
  k: 'ref';
  path: string[];
  ps: Range[];
  idx?: Node;
  at: Range;
}

/** `Data.Method(args)`. */
export interface MethodCallNode {
  k: 'mcall';
  path: string[];
  ps: Range[];
  a: Node[];
  at: Range;
}

export type Node = LitNode | UnaryNode | BinaryNode | TernaryNode | CallNode | RefNode | MethodCallNode;
