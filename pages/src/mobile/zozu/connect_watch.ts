// How long a direct connection may take. The Host keeps a pending guest up to 5 minutes (a failed
// connection may still recover once the guest pastes the answer); a guest whose connection failed
// gives it 20 more seconds before telling the user to start again.

import type { Clock } from '../../common/workspace/socket';

export const PENDING_MS = 300_000;
export const GUEST_GRACE_MS = 20_000;
export const PENDING_TIMED_OUT = 'No se pudo conectar en 5 minutos. Prueben con un código nuevo; si siguen sin poder, configuren un servidor TURN (Configuración → Conexión entre equipos).';
export const PENDING_FAILING = 'La conexión con tu invitado está fallando; puede recuperarse cuando pegue tu respuesta.';
export const WAITING_GUEST = 'Esperando a que tu invitado pegue la respuesta…';
export const GUEST_SLOW = 'Conectando… está tardando un poco.';
export const GUEST_FAILED = 'No se pudo conectar. Genera un código nuevo e inténtenlo otra vez; si siguen sin poder, configuren un servidor TURN (Configuración → Conexión entre equipos).';

/** One guest the Host answered but who is not in yet. */
export class PendingGuest {
  private timer: unknown;
  done = false;

  constructor(private readonly clock: Clock, private readonly status: (text: string) => void, private readonly drop: () => void) {
    this.status(WAITING_GUEST);
    this.timer = clock.setTimeout(() => {
      if (this.done) return;
      this.done = true;
      this.status(PENDING_TIMED_OUT);
      this.drop();
    }, PENDING_MS);
  }

  /** The peer connection reported failure: kept open, the status says so. */
  failed(): void {
    if (!this.done) this.status(PENDING_FAILING);
  }

  /** The guest is in (or the room closed): the wait ends. */
  settle(): void {
    this.done = true;
    this.clock.clearTimeout(this.timer);
  }
}

/** The guest's side after applying the Host's answer. */
export class GuestConnectWatch {
  private timer: unknown = null;
  connected = false;

  constructor(private readonly clock: Clock, private readonly status: (text: string) => void) {}

  failed(): void {
    if (this.connected || this.timer !== null) return;
    this.status(GUEST_SLOW);
    this.timer = this.clock.setTimeout(() => {
      if (!this.connected) this.status(GUEST_FAILED);
    }, GUEST_GRACE_MS);
  }

  open(): void {
    this.connected = true;
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
  }
}
