// The inspector's lighting boxes: the layout's darkness ("Iluminación 💡") and, for an object, its
// light, own brightness and shadow caster with their fields. Every change is one undo step; the
// layout's settings are created with their defaults on the first change.
import type { BehaviourParam, BehaviourType } from '../../behaviours';
import { allocId, type DocObject, type Layout } from '../../doc';
import { DEFAULT_LIGHT, LIGHT, LIGHTING_BEHAVIOURS, lightColour, newParams, readSettings, RES_CHOICES } from '../../modules/lighting';
import { checkField, colourField, numberField, selectField } from '../fields/field';
import type { Session } from '../model/session';
import { h } from './dom';

type Rec = Record<string, unknown>;

const QUALITY: Record<number, string> = { 100: 'Alta (100 %)', 75: 'Media (75 %)', 60: 'Normal (60 %)', 40: 'Baja (40 %)' };

function box(title: string, ...rows: HTMLElement[]): HTMLElement {
  return h('fieldset', { class: 'inspector-box' }, h('legend', {}, title), ...rows);
}

// The layout's lighting settings.
export function layoutLightingBox(s: Session, layout: Layout): HTMLElement {
  const id = layout.id;
  const stored = (layout as Rec).light;
  const cur = stored && typeof stored === 'object' ? readSettings(stored) : { ...DEFAULT_LIGHT, on: 0 };
  const set = (key: string, value: unknown) => s.step((doc) => {
    const l = doc.layouts.find((x) => x.id === id) as Rec | undefined;
    if (!l) return;
    const raw = l.light && typeof l.light === 'object' ? (l.light as Rec) : { ...DEFAULT_LIGHT };
    l.light = Object.assign(raw, readSettings({ ...raw, [key]: value }));
  });
  const layers = [{ label: 'Todas menos las capas fijas de arriba', value: 0 }, ...layout.layers.map((l) => ({ label: `Hasta «${l.name}»`, value: l.id }))];
  const res = cur.res;
  const quality = [...new Set([...RES_CHOICES, res])].map((v) => ({ label: QUALITY[v] ?? `${v} %`, value: v }));
  return box('Iluminación 💡',
    checkField('Activada', !!cur.on, (v) => set('on', v ? 1 : 0)),
    colourField('Color de la oscuridad', cur.amb, (v) => set('amb', v)),
    numberField('Oscuridad (0-100)', cur.lvl, (v) => set('lvl', v)),
    selectField('Se aplica a', layers.some((l) => l.value === cur.above) ? cur.above : 0, layers, (v) => set('above', v)),
    selectField('Calidad de la luz', res, quality, (v) => set('res', v)),
    checkField('Sombras', !!cur.sh, (v) => set('sh', v ? 1 : 0)),
    numberField('Máx. luces', cur.max, (v) => set('max', v)),
  );
}

function clampParam(p: BehaviourParam, v: number): number {
  if (!Number.isFinite(v)) return p.d;
  return Math.min(p.max ?? Infinity, Math.max(p.min ?? -Infinity, v));
}

function paramField(p: BehaviourParam, value: unknown, commit: (v: number) => void): HTMLElement {
  const n = Number(value ?? p.d);
  if (p.t === 'b') return checkField(p.l, value === undefined ? !!p.d : !!n, (v) => commit(v ? 1 : 0));
  if (p.t === 's') return selectField(p.l, Number.isInteger(n) ? n : p.d, (p.o ?? []).map((label, i) => ({ label, value: i })), commit);
  return numberField(p.l, Number.isFinite(n) ? n : p.d, (v) => commit(clampParam(p, v)));
}

// An object's lighting behaviours: a switch for each, and its fields when it has it.
export function objectLightingBox(s: Session, o: DocObject): HTMLElement {
  const oid = o.id;
  const target = () => s.layout.objects.find((x) => x.id === oid) as (DocObject & Rec) | undefined;
  const list = (x: Rec): Rec[] => (Array.isArray(x.bhv) ? (x.bhv as Rec[]) : (x.bhv = []) as Rec[]);
  const find = (x: Rec, t: BehaviourType) => list(x).find((b) => b && b.t === t.key);
  const rows: HTMLElement[] = [];
  for (const type of LIGHTING_BEHAVIOURS) {
    const b = find(o as Rec, type);
    rows.push(checkField(`${type.icon} ${type.label}`, !!b, (on) => s.step((doc) => {
      const x = target();
      if (!x) return;
      if (on && !find(x, type)) list(x).push({ id: allocId(doc), t: type.key, on: true, p: newParams(type) });
      if (!on) (x as Rec).bhv = list(x).filter((y) => !(y && y.t === type.key));
    })));
    if (!b) continue;
    const p = (b.p && typeof b.p === 'object' ? b.p : {}) as Rec;
    const setP = (key: string, v: unknown) => s.step(() => {
      const x = target();
      const own = x ? find(x, type) : undefined;
      if (own) ((own.p && typeof own.p === 'object' ? own.p : (own.p = {})) as Rec)[key] = v;
    });
    const fields = type.params.map((param) => paramField(param, p[param.k], (v) => setP(param.k, v)));
    if (type === LIGHT) fields.splice(4, 0, colourField('Color', lightColour(p), (v) => setP('color', v)));
    rows.push(h('div', { class: 'inspector-sub' }, ...fields));
  }
  return box('Luces 💡', ...rows);
}
