// The project's dialogues as the game reads them: characters, conversations made of nodes, the
// strings the nodes show and the configuration of the box. Pure and defensive: the document's
// inner shape belongs to the dialogue editor, so anything missing reads as empty.
import type { Json } from '../../runtime';

export interface DlgOption {
  text: string;
  next: string | null;
  value: Json; // the result "Resultado del diálogo" compares (default: the option's 1-based number)
}

export interface DlgNode {
  id: string;
  char: string | null; // character id
  text: string; // already looked up in the strings
  missing: string | null; // key of a string that does not exist
  next: string | null;
  options: DlgOption[];
  signal: string; // fired when the node is reached ('' = none)
  wait: boolean; // the conversation waits for "Reanudar diálogo" after this node's signal
}

export interface DlgConfig {
  speed: number; // characters per second; 0 = whole text at once
  keys: boolean; // Enter / Space / Z advance and the arrows choose
  lang: string;
  color: string;
  tcolor: string;
  size: number;
}

export interface DlgCharacter {
  name: string;
  color: string;
}

type Rec = Record<string, Json>;
const rec = (v: Json): Rec => (v && typeof v === 'object' && !Array.isArray(v) ? v : {});
const str = (v: Json, d = ''): string => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : d);
const idOf = (v: Json): string | null => (v === undefined || v === null || v === '' ? null : String(v));

export function config(dlg: Json): DlgConfig {
  const c = rec(rec(dlg).cfg);
  const speed = Number(c.speed);
  return {
    speed: Number.isFinite(speed) && speed >= 0 ? speed : 40,
    keys: c.keys !== false,
    lang: str(c.lang, 'es'),
    color: str(c.color, '#1c1f28'),
    tcolor: str(c.tcolor, '#ffffff'),
    size: Number(c.size) > 0 ? Number(c.size) : 40,
  };
}

export function character(dlg: Json, id: string | null): DlgCharacter | null {
  if (id === null) return null;
  const ch = rec(rec(dlg).chars)[id];
  if (!ch || typeof ch !== 'object') return null;
  return { name: str(ch.name, id), color: str(ch.color, '#ffd166') };
}

// A string key's text: plain text, or one text per language (the configured one, else Spanish,
// else the first). Undefined when the key does not exist.
export function stringText(dlg: Json, key: string, lang: string): string | undefined {
  const strings = rec(rec(dlg).strings);
  if (!(key in strings)) return undefined;
  const v = strings[key];
  if (typeof v === 'string' || typeof v === 'number') return String(v);
  const byLang = rec(v);
  const t = byLang[lang] ?? byLang.es ?? Object.values(byLang)[0];
  return str(t);
}

// A conversation named by a parameter: its id or its name (ignoring case).
export function findConversation(dlg: Json, ref: unknown): { id: string; conv: Rec } | null {
  const convs = rec(rec(dlg).convs);
  const r = String(ref ?? '').trim();
  if (!r) return null;
  if (convs[r] && typeof convs[r] === 'object') return { id: r, conv: convs[r] };
  for (const [id, c] of Object.entries(convs)) {
    if (c && typeof c === 'object' && str(c.name).toLowerCase() === r.toLowerCase()) return { id, conv: c };
  }
  return null;
}

// A node's text: the string its key names (`s`), else its own text (`t`).
function textOf(dlg: Json, raw: Rec, lang: string): { text: string; missing: string | null } {
  if (raw.s !== undefined && raw.s !== null && raw.s !== '') {
    const t = stringText(dlg, String(raw.s), lang);
    return t === undefined ? { text: '', missing: String(raw.s) } : { text: t, missing: null };
  }
  return { text: str(raw.t), missing: null };
}

export function readNode(dlg: Json, conv: Rec, id: string, lang: string): DlgNode | null {
  const raw = rec(conv.nodes)[id];
  if (!raw || typeof raw !== 'object') return null;
  const own = textOf(dlg, raw, lang);
  let missing = own.missing;
  const options = (Array.isArray(raw.opts) ? raw.opts : []).filter((o: Json) => o && typeof o === 'object').map((o: Rec, i: number) => {
    const t = textOf(dlg, o, lang);
    missing ??= t.missing;
    return { text: t.text, next: idOf(o.next), value: o.v ?? i + 1 };
  });
  return {
    id, char: idOf(raw.ch), text: own.text, missing, next: idOf(raw.next), options,
    signal: str(raw.sig), wait: !!raw.wait,
  };
}

// The first node: the conversation's `start`, else the first in `order`, else any.
export function startNode(conv: Rec): string | null {
  const nodes = rec(conv.nodes);
  if (conv.start !== undefined && conv.start !== null && String(conv.start) in nodes) return String(conv.start);
  const order: Json[] = Array.isArray(conv.order) ? conv.order : [];
  const first = order.find((n) => String(n) in nodes);
  if (first !== undefined) return String(first);
  return Object.keys(nodes)[0] ?? null;
}
