// Device settings in local storage `vdm:cfg`: missing or wrong-typed members take the defaults.

import { storageGetJson, storageSet } from '../../common/storage';

export const SETTINGS_KEY = 'vdm:cfg';
export const DEFAULT_NAME = 'Designer (móvil)';

export interface Settings {
  /** '' = automatic, 'dark', 'light'. */
  theme: '' | 'dark' | 'light';
  /** Font size in px, honoured from 13 to 21. */
  fs?: number;
  penOnly: boolean;
  lefty: boolean;
  grid: boolean;
  twoUndo: boolean;
  rotGesture: boolean;
  anim: boolean;
  touches: boolean;
  name?: string;
  uid?: string;
}

const FLAGS: Array<[keyof Settings, boolean]> = [
  ['penOnly', false], ['lefty', false], ['grid', true], ['twoUndo', true],
  ['rotGesture', true], ['anim', true], ['touches', false],
];

export function parseSettings(raw: unknown): Settings {
  const r = (raw && typeof raw === 'object' && !Array.isArray(raw) ? raw : {}) as Record<string, unknown>;
  const s: Settings = {
    theme: r.theme === 'dark' || r.theme === 'light' ? r.theme : '',
    penOnly: false, lefty: false, grid: true, twoUndo: true, rotGesture: true, anim: true, touches: false,
  };
  for (const [k, def] of FLAGS) (s as unknown as Record<string, boolean>)[k] = typeof r[k] === 'boolean' ? (r[k] as boolean) : def;
  if (typeof r.fs === 'number' && Number.isFinite(r.fs)) s.fs = r.fs;
  if (typeof r.name === 'string' && r.name.trim()) s.name = r.name;
  if (typeof r.uid === 'string' && r.uid) s.uid = r.uid;
  return s;
}

/** The font size actually used, or null for the page's normal size. */
export function fontSize(s: Settings): number | null {
  return s.fs !== undefined && s.fs >= 13 && s.fs <= 21 ? s.fs : null;
}

export function displayName(s: Settings): string {
  return s.name?.trim() || DEFAULT_NAME;
}

const UID_CHARS = '0123456789abcdefghijklmnopqrstuvwxyz';
export function newUid(random: () => number = Math.random): string {
  let s = 'u_';
  for (let i = 0; i < 12; i++) s += UID_CHARS[Math.floor(random() * 36)];
  return s;
}

export function loadSettings(): Settings {
  return parseSettings(storageGetJson(SETTINGS_KEY));
}

export function saveSettings(s: Settings): void {
  storageSet(SETTINGS_KEY, JSON.stringify(s));
}

/** The device's member id, made and stored the first time it is needed. */
export function ensureUid(s: Settings): string {
  if (!s.uid) {
    s.uid = newUid();
    saveSettings(s);
  }
  return s.uid;
}
