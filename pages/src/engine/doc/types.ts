// Types of the project document: the JSON tree that is the editor's model, the content of `.vrn`
// files, the payload of collaboration sessions and the game carried inside a game page.
//
// The document is plain data (objects, arrays, strings, numbers, booleans, null) so that it can be
// serialised with JSON.stringify at any moment. Members whose names begin with `_` are run-time
// caches or page flags and never reach a file (see `replacer` in serialise.ts).
//
// Modules own the inner shape of their own records (menus, dialogue, touch, tilemaps, collaboration
// records, sprite drawing); those are typed loosely here and every record keeps an index signature,
// because older or newer files may carry members this version does not know and normalisation must
// keep them untouched.

/** Any member this version does not name explicitly. */
export type Extra = Record<string, unknown>;

/** Numeric ids are drawn from `Project.next`; event ids and collaboration ids are strings. */
export type NumId = number;

export interface Project extends Extra {
  /** Project id: `p` + time in base 36 + 4 random base-36 characters. Keys the local store. */
  pid: string;
  name: string;
  /** Next numeric id to hand out; always above every numeric `id` in the document. */
  next: number;
  created?: number;
  updated?: number;
  /** The game's own version (Project properties), not a format version. Default "1.0.0". */
  version?: string;
  company?: string;
  author?: string;
  desc?: string;
  layouts: Layout[];
  sheets: Sheet[];
  vars: Variable[];
  sounds: Sound[];
  /** Frame-rate cap; 0 = the display's rate. */
  fps?: number;
  /** Only `false` hides the FPS line while playing. */
  showFps?: boolean;
  /** Optional unsigned 32-bit random seed; absent = a new seed per run. */
  seed?: number;
  padMulti?: boolean;
  padMax?: number;
  padDz?: number;
  fams?: Family[];
  /** Ids of global objects (shared between layouts). */
  globals?: NumId[];
  data?: DataEntry[];
  tracks?: Track[];
  menus?: Menu[];
  dialogue?: Dialogue;
  touch?: Extra;
  grid?: { w: number; h: number } & Extra;
  light?: boolean;
  ui?: { dens?: unknown; zoom?: unknown; split?: unknown } & Extra;
  spal?: unknown[];
  palLib?: unknown[];
  brushes?: unknown[];
  /** Collaboration data: members and roles. */
  ws?: Workspace;
  journal?: Journal;
  assets?: Asset[];
  requests?: Extra[];
  claims?: unknown;
  dviews?: unknown;
  /** Unsaved: number of menus converted from the old `auto` flag by the last normalisation. */
  _autoConv?: number;
  /** Unsaved: the local-store key the document was opened under, when it differs from `pid`. */
  _key?: string;
}

export interface Layout extends Extra {
  id: NumId;
  name: string;
  /** Size in pixels, positive; default 1920 × 1080. */
  w: number;
  h: number;
  bg: string;
  /** Id of its event sheet, or null. */
  sheet: NumId | null;
  /** Bottom first; at least one. */
  layers: Layer[];
  /** Layer that new objects go to. */
  active: NumId;
  /** Drawing order within a layer. */
  objects: DocObject[];
  /** Editor camera; `z` in 0.05…4. */
  cam?: { x: number; y: number; z: number };
  /** Ids of global objects present in / excluded from this layout. */
  gs?: NumId[];
  gx?: NumId[];
  /** Lighting settings; absent = no darkness. */
  light?: Extra;
}

export interface Layer extends Extra {
  id: NumId;
  name: string;
  /** Visible; a layer invisible at start is also disabled while playing. */
  vis: boolean;
  lock: boolean;
  /** Parallax in percent, default 100; 0/0 = fixed to the screen. */
  px?: number;
  py?: number;
}

export type ObjectType =
  | 'sprite'
  | 'text'
  | 'tiled'
  | 'particles'
  | 'textbox'
  | 'button'
  | 'bar'
  | 'tilemap';

/** One placed instance. Objects of one type share a representative (the one without `tp`). */
export interface DocObject extends Extra {
  id: NumId;
  /** An identifier: letters, digits and `_`, not starting with a digit. */
  name: string;
  type: ObjectType | string;
  /** Id of the layer it sits on. */
  layer: NumId;
  /** Centre. */
  x: number;
  y: number;
  w: number;
  h: number;
  color: string;
  /** Degrees. */
  rot?: number;
  /** Opacity in percent, default 100. */
  op?: number;
  hid?: boolean;
  fx?: boolean;
  fy?: boolean;
  /** Family id. */
  fam?: NumId;
  ivars?: Variable[];
  bhv?: BehaviourInstance[];
  glob?: boolean;
  /** Editor group. */
  gid?: NumId;
  gn?: string;
  /** Template: absent when the layout starts, only a source for "Crear objeto". */
  ptpl?: boolean;
  dz?: boolean;
  orph?: boolean;
  /** Representative's id; missing (or own id) = this object is the representative. */
  tp?: NumId;
  // sprite
  anims?: Animation[];
  cur?: NumId;
  hb?: Hitbox[];
  ips?: ImagePoint[];
  // text, textbox, button
  text?: string;
  size?: number;
  tcolor?: string;
  bcolor?: string;
  bw?: number;
  rad?: number;
  pad?: number;
  al?: string;
  va?: string;
  // tiled, particles, bar
  tile?: number;
  color2?: string;
  rate?: number;
  life?: number;
  speed?: number;
  angle?: number;
  spread?: number;
  gravity?: number;
  max?: number;
  pshape?: string;
  bval?: number;
  bmax?: number;
  // tilemap (shape owned by the tilemap module)
  tm?: Extra;
}

export interface BehaviourInstance extends Extra {
  id: NumId;
  /** Behaviour type key (`platform`, `eight`, `bullet`, `scroll`, …). */
  t: string;
  on: boolean;
  /** Parameter values by key. */
  p: Record<string, unknown>;
}

export interface Animation extends Extra {
  id: NumId;
  name: string;
  fps: number;
  loop: boolean;
  frames: Frame[];
  /** Asset registry id (collaboration). */
  asset?: string;
}

export interface Frame extends Extra {
  id: NumId;
  /** PNG data URL. */
  d: string;
  /** Own duration in ms. */
  ms?: number;
  /** Hitbox override. */
  ho?: unknown;
  /** Image-point overrides by id. */
  ip?: Record<string, unknown>;
  /** Sprite-editor drawing layers; removed before playing and from game pages. */
  cels?: unknown[];
}

/** Polygon in units of the object's size (−0.5…0.5), at least 3 points. */
export interface Hitbox extends Extra {
  id: NumId;
  name: string;
  pts: Array<{ x: number; y: number }>;
}

export interface ImagePoint extends Extra {
  id: NumId;
  name: string;
  x: number;
  y: number;
}

export interface Sheet extends Extra {
  id: NumId;
  name: string;
  events: DocEvent[];
  /** Included sheet ids. */
  inc?: NumId[];
}

/** An ordinary event, a group (`grp` 1) or a function (`fn` 1); sub-events in `subs`. */
export interface DocEvent extends Extra {
  /** String event id (`v` + 6 random + 3 time characters); unique among top-level events. */
  id?: string;
  conds: Item[];
  acts: Item[];
  subs: DocEvent[];
  /** Runs only when the previous sibling did not run. */
  else?: boolean;
  /** false = disabled. */
  enabled?: boolean;
  col?: boolean;
  // group
  grp?: 1;
  gid?: NumId;
  name?: string;
  /** Group active at start (default true). */
  act?: boolean;
  // function
  fn?: 1;
  fid?: NumId;
  desc?: string;
  params?: FunctionParam[];
  /** '' (no value), 'number' or 'text'. */
  ret?: '' | 'number' | 'text';
}

export interface FunctionParam extends Extra {
  id: NumId;
  name: string;
  type: 'number' | 'text' | 'obj' | 'fam';
  /** Default value (for `obj`/`fam` the default type or family id). */
  v: unknown;
}

/** A condition or an action inside an event. */
export interface Item extends Extra {
  /** Definition key (`keyDown`, `hits`, `setVar` …). */
  id: string;
  /** Target type (representative id), family id or function parameter id. */
  o?: NumId;
  /** Parameter values by key: strings for expression fields, numbers for ids and choices. */
  p: Record<string, unknown>;
  neg?: boolean;
  /** Alternative conditions joined by OR. */
  or?: Item[];
}

export type VarType = 'number' | 'text' | 'bool';

/** Global or instance variable. */
export interface Variable extends Extra {
  id: NumId;
  name: string;
  type: VarType;
  /** Initial value as text, default "0". */
  v: string;
}

export interface Sound extends Extra {
  id: NumId;
  name: string;
  /** Audio data URL. */
  d: string;
  /** Asset registry id (collaboration). */
  asset?: string;
}

export interface Family extends Extra {
  id: NumId;
  name: string;
  open?: boolean;
}

export interface ArrayEntry extends Extra {
  id: NumId;
  name: string;
  kind: 'array';
  /** Columns and rows; `d` holds w × h values row by row. */
  w: number;
  h: number;
  d: unknown[];
}

export interface DictEntry extends Extra {
  id: NumId;
  name: string;
  kind: 'dict';
  /** Key–value pairs in order. */
  e: Array<[string, unknown]> | Array<{ k: string; v: unknown }>;
}

export type DataEntry = ArrayEntry | DictEntry;

export interface Track extends Extra {
  id: NumId;
  name: string;
  vol: number;
  mute: boolean;
}

/** Interface menu; the menu designer owns its inner shape. */
export interface Menu extends Extra {
  id: NumId | string;
  /** Sheet of the menu's own events. */
  sheet?: NumId | null;
  /** Target layout ids; none = every layout. */
  layouts?: NumId[];
  /** Old flag "open at start"; migrated into a `start` → `menuOpen` event by normalisation. */
  auto?: boolean;
}

export interface Dialogue extends Extra {
  ver: number;
  chars: Record<string, unknown>;
  convs: Record<string, Conversation>;
  strings: Record<string, unknown>;
  cfg: Record<string, unknown>;
}

export interface Conversation extends Extra {
  nodes: Record<string, unknown>;
  order: string[];
  start: string | null;
}

export interface Member extends Extra {
  /** `u` + random characters. */
  id: string;
  name: string;
  role: string;
}

export interface Workspace extends Extra {
  v: 1;
  members: Member[];
  /** Id of the owner member. */
  owner: string;
}

export interface Journal extends Extra {
  seq: number;
  synced: number;
  entries: unknown[];
}

export interface Asset extends Extra {
  /** `a` + random characters. */
  id: string;
  /** `anim` or `sound`. */
  kind: string;
  /** Id of the animation or sound it describes. */
  ref: NumId;
  name: string;
  missing?: boolean;
}
