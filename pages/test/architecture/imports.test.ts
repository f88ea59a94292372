// The import graph of the page sources and the command line: no cycles (type imports count), the
// runtime never reaches editor or browser code, and a folder with an index.ts is entered only
// through it.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

const ROOT = path.resolve(__dirname, '../..');
const SCANNED = ['src', 'cli'];

function sourceFiles(dir: string): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir)) {
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) out.push(...sourceFiles(full));
    else if (/\.ts$/.test(name) && !/\.d\.ts$/.test(name)) out.push(full);
  }
  return out;
}

function resolve(from: string, spec: string): string | null {
  const base = path.resolve(path.dirname(from), spec);
  for (const c of [base, base + '.ts', path.join(base, 'index.ts')]) if (existsSync(c) && statSync(c).isFile()) return c;
  return null;
}

// Every relative import, export-from and dynamic import of each file (type-only ones included).
export function importGraph(files: string[]): Map<string, string[]> {
  const graph = new Map<string, string[]>();
  for (const f of files) {
    const info = ts.preProcessFile(readFileSync(f, 'utf8'), true, true);
    const targets: string[] = [];
    for (const r of info.importedFiles) {
      if (!r.fileName.startsWith('.')) continue;
      const to = resolve(f, r.fileName);
      if (!to) throw new Error(`${rel(f)}: no se resuelve «${r.fileName}»`);
      if (to.endsWith('.ts')) targets.push(to);
    }
    graph.set(f, targets);
  }
  return graph;
}

const rel = (f: string) => path.relative(ROOT, f);

// Strongly connected components with more than one file, or a file importing itself.
export function cycles(graph: Map<string, string[]>): string[][] {
  let index = 0;
  const idx = new Map<string, number>(), low = new Map<string, number>(), on = new Set<string>();
  const stack: string[] = [];
  const out: string[][] = [];
  const visit = (v: string) => {
    idx.set(v, index);
    low.set(v, index++);
    stack.push(v);
    on.add(v);
    for (const w of graph.get(v) ?? []) {
      if (!idx.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v)!, low.get(w)!));
      } else if (on.has(w)) low.set(v, Math.min(low.get(v)!, idx.get(w)!));
    }
    if (low.get(v) === idx.get(v)) {
      const comp: string[] = [];
      let w: string;
      do {
        w = stack.pop()!;
        on.delete(w);
        comp.push(w);
      } while (w !== v);
      if (comp.length > 1 || (graph.get(v) ?? []).includes(v)) out.push(comp.map(rel).sort());
    }
  };
  for (const v of graph.keys()) if (!idx.has(v)) visit(v);
  return out;
}

const inside = (file: string, dir: string) => file.startsWith(dir + path.sep);

// A folder with an index.ts is a package: from outside it, only its index.ts may be imported.
// The outermost package around the target that does not also hold the importer decides.
export function bypasses(graph: Map<string, string[]>): string[] {
  const out: string[] = [];
  for (const [from, targets] of graph) {
    for (const to of targets) {
      let dir = path.dirname(to);
      let gate: string | null = null;
      while (inside(dir, ROOT) && !inside(from, dir)) {
        if (existsSync(path.join(dir, 'index.ts'))) gate = dir;
        dir = path.dirname(dir);
      }
      if (gate && to !== path.join(gate, 'index.ts')) out.push(`${rel(from)} → ${rel(to)} (usa ${rel(path.join(gate, 'index.ts'))})`);
    }
  }
  return out;
}

const graph = importGraph(SCANNED.flatMap((d) => sourceFiles(path.join(ROOT, d))));
const engine = path.join(ROOT, 'src/engine');

describe('import graph', () => {
  it('has no cycles, type imports included', () => {
    expect(cycles(graph)).toEqual([]);
  });

  it('keeps the runtime, the language, the document and the modules away from editor and browser code', () => {
    const pure = ['runtime', 'vyn', 'doc', 'behaviours', 'modules'].map((d) => path.join(engine, d));
    const browser = ['editor', 'render', 'player', 'bridge', 'game', 'main.ts'].map((d) => path.join(engine, d));
    const outsideEngine = (f: string) => !inside(f, engine);
    const bad: string[] = [];
    for (const [from, targets] of graph) {
      if (!pure.some((d) => inside(from, d))) continue;
      for (const to of targets) {
        if (browser.some((b) => to === b || inside(to, b)) || outsideEngine(to)) bad.push(`${rel(from)} → ${rel(to)}`);
      }
    }
    expect(bad).toEqual([]);
  });

  it('enters every package through its index.ts', () => {
    expect(bypasses(graph)).toEqual([]);
  });

  it('catches what it is meant to catch', () => {
    const a = path.join(engine, 'runtime/a.ts'), b = path.join(engine, 'runtime/b.ts');
    expect(cycles(new Map([[a, [b]], [b, [a]]]))).toEqual([[rel(a), rel(b)]]);
    const outside = path.join(engine, 'player/player.ts');
    expect(bypasses(new Map([[outside, [path.join(engine, 'runtime/state.ts')]]]))).toHaveLength(1);
    expect(bypasses(new Map([[outside, [path.join(engine, 'runtime/index.ts')]]]))).toEqual([]);
    expect(bypasses(new Map([[outside, [path.join(engine, 'runtime/catalogue/index.ts')]]]))).toHaveLength(1);
  });
});
