// The resume marker: when the system reloads the page while the user is in another app, a Host
// reopens its board with the same room id and a waiting guest finds the join dialog filled in.
// Kept in session storage, so it never outlives the tab.

export const RESUME_KEY = 'vdm:wbs';
export const RESUME_MAX_AGE_MS = 45 * 60_000;

export const HOST_RESUMED = 'El sistema recargó la app mientras estabas en otra aplicación. La sala sigue con la misma ID: pide a tu invitado un código nuevo.';
export const GUEST_RESUMED = 'El sistema recargó la app mientras estabas en otra aplicación, así que ese código ya no sirve. Toca «Generar mi código» y manda el nuevo al Host.';

export type ResumeMarker =
  | { role: 'host'; pid: string; key: string; name: string; t: number }
  | { role: 'join'; name: string; key: string; t: number };

export interface KeyValue {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export function writeMarker(store: KeyValue, marker: { role: 'host'; pid: string; key: string; name: string } | { role: 'join'; name: string; key: string }, now = Date.now()): void {
  try {
    store.setItem(RESUME_KEY, JSON.stringify({ ...marker, t: now }));
  } catch {
    // without session storage there is simply nothing to resume
  }
}

export function clearMarker(store: KeyValue): void {
  try {
    store.removeItem(RESUME_KEY);
  } catch {
    // nothing to remove
  }
}

/** The marker to act on at start-up; a stale or damaged one is removed. */
export function takeMarker(store: KeyValue, now = Date.now()): ResumeMarker | null {
  let m: Record<string, unknown> | null = null;
  try {
    const raw = JSON.parse(store.getItem(RESUME_KEY) ?? 'null') as unknown;
    if (raw && typeof raw === 'object' && !Array.isArray(raw)) m = raw as Record<string, unknown>;
  } catch {
    m = null;
  }
  const fresh = m && typeof m.t === 'number' && now - m.t >= 0 && now - m.t < RESUME_MAX_AGE_MS;
  const key = m && typeof m.key === 'string' && /^\d{6}$/.test(m.key) ? m.key : '';
  const name = m && typeof m.name === 'string' ? m.name : '';
  if (!m || !fresh || !key) {
    clearMarker(store);
    return null;
  }
  if (m.role === 'host' && typeof m.pid === 'string' && m.pid) return { role: 'host', pid: m.pid, key, name, t: m.t as number };
  if (m.role === 'join') return { role: 'join', key, name, t: m.t as number };
  clearMarker(store);
  return null;
}
