// The layout check run before playing: the layout's own sheet, one finding per problem, each
// "{sheet} · evento {path} · {label}: {problem}". Nothing is changed; the game still runs.
import type { Layout, Project } from '../doc';
import { parse } from '../vyn';
import type { CatalogueView, DefinitionShape, Json } from './types';

const PARAM_KIND: Record<string, { what: string; exists: (c: CheckCtx, v: Json, item: Json) => boolean }> = {
  obj: { what: 'el objeto', exists: (c, v) => c.types.has(Number(v)) },
  lay: { what: 'el layer', exists: (c, v) => c.layers.has(Number(v)) },
  grp: { what: 'el grupo', exists: (c, v) => c.groups.has(Number(v)) },
  fn: { what: 'la función', exists: (c, v) => c.functions.has(Number(v)) },
  arr: { what: 'el array', exists: (c, v) => c.arrays.has(Number(v)) },
  dic: { what: 'el diccionario', exists: (c, v) => c.dicts.has(Number(v)) },
  trk: { what: 'la pista', exists: (c, v) => c.tracks.has(Number(v)) },
  var: { what: 'la variable', exists: (c, v) => c.vars.has(Number(v)) },
  varn: { what: 'la variable', exists: (c, v) => c.vars.has(Number(v)) },
  layout: { what: 'el layout', exists: (c, v) => c.layouts.has(Number(v)) },
  // Synthetic sounds ("syn:" + key) are built in.
  snd: { what: 'el sonido', exists: (c, v) => String(v).startsWith('syn:') || c.sounds.has(Number(v)) },
  ivar: { what: 'la variable de instancia', exists: (c, v, item) => c.ivarsOf(item.o).has(Number(v)) },
  anim: { what: 'la animación', exists: (c, v, item) => c.animsOf(item.o).has(Number(v)) },
};
const OPTIONAL = new Set(['varn']);

interface CheckCtx {
  types: Set<number>;
  layers: Set<number>;
  groups: Set<number>;
  functions: Set<number>;
  arrays: Set<number>;
  dicts: Set<number>;
  tracks: Set<number>;
  vars: Set<number>;
  layouts: Set<number>;
  sounds: Set<number>;
  params: Set<number>;
  ivarsOf: (o: Json) => Set<number>;
  animsOf: (o: Json) => Set<number>;
}

const ids = (list: Json): Set<number> => new Set((Array.isArray(list) ? list : []).filter((x: Json) => x && x.id != null).map((x: Json) => Number(x.id)));

// A project without tracks plays on the five it gets on first use (ids 1 to 5).
function trackIds(list: Json): Set<number> {
  const own = ids(list);
  return own.size ? own : new Set([1, 2, 3, 4, 5]);
}

function walk(events: Json[], fn: (e: Json, path: string) => void, prefix = ''): void {
  (Array.isArray(events) ? events : []).filter((e) => e && typeof e === 'object').forEach((e, i) => {
    const path = prefix ? `${prefix}.${i + 1}` : String(i + 1);
    fn(e, path);
    walk(e.subs, fn, path);
  });
}

function context(project: Project, layout: Layout, sheet: Json): CheckCtx {
  const objects: Json[] = (layout.objects ?? []).filter((o: Json) => o && typeof o === 'object');
  const groups = new Set<number>(), functions = new Set<number>(), params = new Set<number>();
  const sheets: Json[] = project.sheets ?? [];
  for (const s of sheets) walk(s?.events, (e) => {
    if (e.grp) groups.add(Number(e.gid));
    if (e.fn) {
      functions.add(Number(e.fid));
      for (const p of e.params ?? []) if (p && (p.type === 'obj' || p.type === 'fam')) params.add(Number(p.id));
    }
  });
  void sheet;
  const rep = (o: Json) => objects.find((x) => x.id === Number(o));
  const data: Json[] = project.data ?? [];
  return {
    types: new Set([...objects.map((o) => Number(o.tp ?? o.id)), ...ids(project.fams), ...params]),
    layers: ids(layout.layers), groups, functions,
    arrays: ids(data.filter((d) => d && d.kind !== 'dict')), dicts: ids(data.filter((d) => d && d.kind === 'dict')),
    tracks: trackIds(project.tracks), vars: ids(project.vars), layouts: ids(project.layouts), sounds: ids(project.sounds), params,
    ivarsOf: (o) => ids(rep(o)?.ivars),
    animsOf: (o) => ids(rep(o)?.anims),
  };
}

function paramKind(p: DefinitionShape['ps'][number]): string {
  if (p.t === 'arr' || p.t === 'dic') return p.t;
  return p.t;
}

export function checkLayout(project: Project, layout: Layout, catalogue: CatalogueView): string[] {
  const sheets: Json[] = project.sheets ?? [];
  const sheet = sheets.find((s) => s && s.id === layout.sheet);
  if (!sheet) return [];
  const c = context(project, layout, sheet);
  const out: string[] = [];
  const checkItem = (item: Json, path: string, cond: boolean) => {
    const id = String(item.id);
    const def = catalogue.definition(id);
    const at = (label: string, problem: string) => out.push(`${sheet.name} · evento ${path} · ${label}: ${problem}`);
    if (!def) return at(id, 'definición desconocida');
    if (!(cond ? catalogue.condition(id) : catalogue.action(id))) at(def.l, `sin implementación (falta v0.${id})`);
    if (def.s === 'obj' && (item.o == null || !c.types.has(Number(item.o)))) at(def.l, 'el objeto ya no existe');
    const p = item.p ?? {};
    for (const pd of def.ps) {
      const v = p[pd.k];
      const kind = PARAM_KIND[paramKind(pd)];
      if (kind && v !== undefined && v !== null && v !== '') {
        if ((pd.zero || OPTIONAL.has(pd.t)) && Number(v) === 0) continue;
        if (!kind.exists(c, v, item)) at(def.l, `«${pd.l}»: ${kind.what} ya no existe`);
      } else if (pd.t === 'text' && typeof v === 'string' && v.startsWith('=')) {
        try {
          parse(v.slice(1));
        } catch (e) {
          at(def.l, `expresión inválida (${e instanceof Error ? e.message : String(e)})`);
        }
      }
    }
    for (const alt of Array.isArray(item.or) ? item.or : []) if (alt && typeof alt.id === 'string') checkItem(alt, path, cond);
  };
  walk(sheet.events, (e, path) => {
    for (const it of Array.isArray(e.conds) ? e.conds : []) if (it && typeof it.id === 'string') checkItem(it, path, true);
    for (const it of Array.isArray(e.acts) ? e.acts : []) if (it && typeof it.id === 'string') checkItem(it, path, false);
  });
  return out;
}
