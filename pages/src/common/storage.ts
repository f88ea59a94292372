// Local storage that never throws: a blocked or full storage behaves like an empty one, so the
// pages keep working (a failed read counts as absent, a failed write is dropped).
export function storageGet(key: string): string | null {
  try {
    return globalThis.localStorage ? globalThis.localStorage.getItem(key) : null;
  } catch {
    return null;
  }
}

export function storageSet(key: string, value: string): void {
  try {
    globalThis.localStorage?.setItem(key, value);
  } catch {
    /* ignored: storage is best effort */
  }
}

export function storageRemove(key: string): void {
  try {
    globalThis.localStorage?.removeItem(key);
  } catch {
    /* ignored: storage is best effort */
  }
}

// JSON value stored under key, or null when absent or not valid JSON.
export function storageGetJson(key: string): unknown {
  const text = storageGet(key);
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}
