// The board that is live on this page: the room (as Host or guest), the bridge to the editor's
// canvas, others' pointers and the direct connections still being set up. One per page; it
// outlives the screens so leaving the editor for a dialog never drops the room.

import { realClock } from '../../common/workspace/socket';
import type { BoardEditor } from '../editors/sprite/view';
import { toast } from '../ui/dom';
import { BoardGuest, BoardHost, type BoardInfo, type BoardMember, type RawChannel } from './board_room';
import { BoardSync } from './board_sync';
import { PendingGuest } from './connect_watch';
import type { Image } from './patch';
import { PointerTable, PointerThrottle } from './pointers';
import { clearMarker, writeMarker } from './resume';

export class LiveBoard {
  host: BoardHost | null = null;
  guest: BoardGuest | null = null;
  editor: BoardEditor | null = null;
  sync: BoardSync | null = null;
  readonly pointers = new PointerTable();
  readonly throttle = new PointerThrottle(realClock, (x, y) => (this.host ?? this.guest)?.pointer(x, y));
  /** Connections answered by the Host but not in yet. */
  readonly pending = new Set<{ watch: PendingGuest; pc: RTCPeerConnection }>();
  private listeners = new Set<() => void>();
  private fade: ReturnType<typeof setInterval> | undefined;

  get room(): BoardHost | BoardGuest | null {
    return this.host ?? this.guest;
  }

  members(): BoardMember[] {
    return this.host?.members ?? this.guest?.members ?? [];
  }

  /** Dialogs that show the members listen here. */
  onChange(fn: () => void): () => void {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  }

  changed(): void {
    this.sync?.changed();
    for (const fn of this.listeners) fn();
  }

  pointer(id: string, x: unknown, y: unknown): void {
    this.pointers.set(id, x, y, Date.now());
    this.editor?.draw();
    // Pointers fade while nobody moves: keep redrawing until the last one is gone.
    if (this.fade === undefined) {
      this.fade = setInterval(() => {
        this.editor?.draw();
        if (!this.pointers.shown(Date.now()).length) {
          clearInterval(this.fade);
          this.fade = undefined;
        }
      }, 400);
    }
  }

  /** The editor of the board opened (again): bridge its canvas to the room. */
  attach(editor: BoardEditor, shown: () => void): void {
    this.editor = editor;
    this.sync?.stop();
    const cel = () => {
      const m = editor.model();
      return m.cel(m.activeFrame, m.activeLayer.id);
    };
    this.sync = new BoardSync({
      read: cel,
      write: (data) => editor.model().setCelPixels(data),
      busy: editor.busy,
      shown,
    }, realClock);
    this.sync.room = this.room;
    if (this.guest) this.sync.changed();
  }

  /** The canvas as it is now, copied (the master image of a new room). */
  canvasCopy(): Image | null {
    const m = this.editor?.model();
    if (!m) return null;
    const b = m.cel(m.activeFrame, m.activeLayer.id);
    return { w: b.w, h: b.h, data: new Uint8ClampedArray(b.data) };
  }

  openRoom(roomId: string, board: BoardInfo, hostName: string, pid: string): BoardHost | null {
    const master = this.canvasCopy();
    if (!master) return null;
    this.host = new BoardHost(roomId, board, master, hostName, {
      clock: realClock, random: Math.random,
      notice: (t) => toast(t, 4000),
      changed: () => this.changed(),
      pointer: (id, x, y) => this.pointer(id, x, y),
    });
    if (this.sync) this.sync.room = this.host;
    writeMarker(sessionStorage, { role: 'host', pid, key: roomId, name: hostName });
    this.changed();
    return this.host;
  }

  /** A guest whose data channel is being set up. */
  joinAs(raw: RawChannel, key: string, name: string, deps: Omit<ConstructorParameters<typeof BoardGuest>[2], 'clock' | 'random' | 'changed' | 'pointer'>): BoardGuest {
    this.guest = new BoardGuest(raw, { key, name }, {
      ...deps, clock: realClock, random: Math.random,
      changed: () => this.changed(),
      pointer: (id, x, y) => this.pointer(id, x, y),
    });
    return this.guest;
  }

  /** Ends the room (the Host closes it, a guest says goodbye); the board stays open in the editor. */
  endRoom(): void {
    this.host?.close();
    if (this.guest && !this.guest.ended) this.guest.leave();
    for (const p of this.pending) {
      p.watch.settle();
      p.pc.close();
    }
    this.pending.clear();
    this.throttle.stop();
    this.host = this.guest = null;
    if (this.sync) this.sync.room = null;
    for (const m of [...this.pointers.shown(Date.now())]) this.pointers.remove(m.id);
    clearMarker(sessionStorage);
    this.changed();
    this.editor?.draw();
  }

  /** Ends the room and lets go of the editor (the board is being left). */
  end(): void {
    this.endRoom();
    this.sync?.stop();
    this.sync = null;
    this.editor = null;
  }
}

let current = new LiveBoard();

export function liveBoard(): LiveBoard {
  return current;
}

/** A fresh live board for a newly opened board (the previous one must have ended). */
export function resetLiveBoard(): LiveBoard {
  current.end();
  current = new LiveBoard();
  return current;
}

declare global {
  interface Window {
    /** Debugging and test aid: the live board of this page. */
    vBoard?: () => LiveBoard;
  }
}
window.vBoard = liveBoard;
// Coming back to the page is a wake-up: the Host's silence counts from here.
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') current.guest?.woke();
});
