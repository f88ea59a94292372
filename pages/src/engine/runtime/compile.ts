// Turns a layout's event sheet (with its included sheets and the sheets of attached menus) into
// the executable event tree, reporting the problems it finds without removing anything.
import type { Layout, Project } from '../doc';
import type { CatalogueView, CEvent, CItem, Json } from './types';

export const PAUSE_CONDITIONS = new Set(['isPaused', 'notPaused', 'onPause', 'onResume']);

export interface CompileInput {
  project: Project;
  layout: Layout;
  catalogue: CatalogueView;
  typeExists: (key: string) => boolean;
  report: (message: string) => void;
}

function compileItem(raw: Json, path: string, cond: boolean, input: CompileInput): CItem {
  const id = String(raw.id);
  const def = input.catalogue.definition(id);
  const run = (cond ? input.catalogue.condition(id) : input.catalogue.action(id)) ?? null;
  const target = raw.o != null && raw.o !== '' && (def ? def.s === 'obj' : true) ? 't' + raw.o : null;
  if (!def) input.report(`evento ${path}: definición desconocida ${id}`);
  else if (!run) input.report(`evento ${path}: «${id}» no tiene implementación (v0.${id})`);
  if (def?.s === 'obj' && target && !input.typeExists(target)) input.report(`evento ${path}: el objeto referenciado ya no existe`);
  const alts: Json[] = Array.isArray(raw.or) ? raw.or.filter((a: Json) => a && typeof a.id === 'string') : [];
  return {
    def: 'v0.' + id,
    id,
    target,
    p: raw.p && typeof raw.p === 'object' ? raw.p : {},
    neg: !!raw.neg,
    or: alts.length ? alts.map((a) => compileItem(a, path, cond, input)) : null,
    label: def?.l ?? id,
    st: {},
    run,
  };
}

function compileEvent(raw: Json, path: string, input: CompileInput): CEvent {
  const conds = (Array.isArray(raw.conds) ? raw.conds : []).filter((c: Json) => c && typeof c.id === 'string');
  const acts = (Array.isArray(raw.acts) ? raw.acts : []).filter((a: Json) => a && typeof a.id === 'string');
  const subsRaw: Json[] = (Array.isArray(raw.subs) ? raw.subs : []).filter((e: Json) => e && typeof e === 'object');
  const cConds = conds.map((c: Json) => compileItem(c, path, true, input));
  const subs = subsRaw.map((e, i) => compileEvent(e, `${path}.${i + 1}`, input));
  const grp = raw.grp === 1 || raw.grp === true;
  const fe = cConds.find((c: CItem) => c.id === 'forEachObj' && c.target);
  const fd = cConds.find((c: CItem) => c.id === 'forEachArr' || c.id === 'forEachDic');
  const hasPause = cConds.some((c: CItem) => PAUSE_CONDITIONS.has(c.id) || (c.or ?? []).some((a) => PAUSE_CONDITIONS.has(a.id)));
  return {
    id: path,
    grp,
    gid: grp ? Number(raw.gid) : null,
    fn: raw.fn === 1 || raw.fn === true,
    fid: raw.fid != null ? Number(raw.fid) : null,
    fname: String(raw.name ?? ''),
    params: Array.isArray(raw.params) ? raw.params : [],
    ret: raw.ret === 'number' || raw.ret === 'text' ? raw.ret : '',
    act: raw.act !== false,
    forEach: fe ? fe.target : null,
    forEachD: fd ? Number(fd.p.data) : null,
    else: !grp && !!raw.else,
    enabled: raw.enabled !== false,
    conds: cConds,
    acts: acts.map((a: Json) => compileItem(a, path, false, input)),
    subs,
    pauseAware: hasPause || (grp && subs.some((s) => s.pauseAware)),
  };
}

// Menus attached to a layout: those that have a sheet and list this layout or no layouts.
function menuSheets(project: Project, layoutId: number): number[] {
  const out: number[] = [];
  for (const m of Array.isArray(project.menus) ? project.menus : []) {
    if (!m || m.sheet == null) continue;
    const ls: Json[] = Array.isArray(m.layouts) ? m.layouts : [];
    if (ls.length === 0 || ls.includes(layoutId)) out.push(Number(m.sheet));
  }
  return out;
}

// Included sheets first (depth-first, each sheet once, cycles ignored), then the sheet's own.
export function compileLayout(input: CompileInput): CEvent[] {
  const { project, layout } = input;
  const sheets: Json[] = Array.isArray(project.sheets) ? project.sheets : [];
  const byId = (id: number) => sheets.find((s) => s && s.id === id) ?? null;
  const seen = new Set<number>();
  const out: CEvent[] = [];
  const own = layout.sheet != null ? byId(layout.sheet) : null;

  const addSheet = (sheet: Json, prefix: string, numberFrom: number): number => {
    const events: Json[] = (Array.isArray(sheet.events) ? sheet.events : []).filter((e: Json) => e && typeof e === 'object');
    events.forEach((e, i) => out.push(compileEvent(e, `${prefix}${numberFrom + i + 1}`, input)));
    return events.length;
  };
  const visit = (sheet: Json, top: boolean): void => {
    if (seen.has(sheet.id)) return;
    seen.add(sheet.id);
    for (const inc of Array.isArray(sheet.inc) ? sheet.inc : []) {
      const s = byId(inc);
      if (s) visit(s, false);
    }
    if (!top) addSheet(sheet, `${sheet.name}:`, 0);
  };
  let count = 0;
  if (own) {
    visit(own, true);
    count = addSheet(own, '', 0);
  }
  for (const id of menuSheets(project, layout.id)) {
    const s = byId(id);
    if (s && s !== own) count += addSheet(s, '', count);
  }
  return out;
}
