// Where save slots live: a key-value backend (the page's local storage in the browser) with an
// in-memory fallback for the page's life when the backend refuses a write or is missing
// (headless runs, private modes, a full quota). A later successful write drops the fallback copy.

// The part of the Web Storage API the slots use. Any call may throw (quota, security).
export interface KeyValueBackend {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface SlotStorage {
  get(key: string): string | null;
  // False when the backend refused the value and it is kept in memory only.
  set(key: string, value: string): boolean;
  remove(key: string): void;
}

export function slotStorage(backend: KeyValueBackend | null, memory = new Map<string, string>()): SlotStorage {
  const tryRead = (key: string): string | null => {
    try {
      return backend ? backend.getItem(key) : null;
    } catch {
      return null;
    }
  };
  return {
    get(key) {
      return memory.has(key) ? memory.get(key)! : tryRead(key);
    },
    set(key, value) {
      try {
        if (!backend) throw new Error('sin almacenamiento');
        backend.setItem(key, value);
        memory.delete(key);
        return true;
      } catch {
        memory.set(key, value);
        return false;
      }
    },
    remove(key) {
      memory.delete(key);
      try {
        backend?.removeItem(key);
      } catch {
        // Nothing more to do: the slot is gone from memory and the backend cannot be reached.
      }
    },
  };
}

// The page's storage: set once by the page that plays games (local storage); without it slots
// live in memory for the page's life.
const pageMemory = new Map<string, string>();
let pageBackend: KeyValueBackend | null = null;
let current: SlotStorage = slotStorage(null, pageMemory);

export function useSaveBackend(backend: KeyValueBackend | null): void {
  pageBackend = backend;
  current = slotStorage(backend, pageMemory);
}

export const saveStorage = (): SlotStorage => current;


export const slotKey = (pid: unknown, slot: string): string => `voran:${String(pid ?? '')}:${slot}`;
