// The connection codes of a direct Workspace Session (an Engine host and one guest, no relay):
// the guest's offer and the host's answer as "VWC1." codes, and the checks each side makes on
// the code the other pasted. ZozuRivoz boards use the same format with the application "wb".

import { decodeCode, encodeCode } from './connection_code';

/** The application of session codes; board codes carry "wb". */
export const SESSION_APP = 'vw';
const BOARD_APP = 'wb';

export const BOARD_CODE = 'Ese código es de una pizarra ZozuRivoz: tu invitado debe usar «Unirse a una pizarra», no «Unirse con clave de sesión»';
export const NOT_A_PEER_REQUEST = 'Ese código no es una solicitud de conexión de un peer';
export const OWN_OFFER = 'Ese es tu propio código. Pega la respuesta que te mandó el Host';
export const NOT_HOST_ANSWER = 'Eso no es la respuesta de un Host';
export const BOARD_ANSWER = 'Esa respuesta es de una pizarra ZozuRivoz, no de una sesión con el Host';
export const ANSWER_APPLIED = 'Esa respuesta ya estaba aplicada: espera unos segundos.';
export const GUEST_TOO_SLOW = 'Tu invitado tardó demasiado en pegar la respuesta: pídele un código nuevo';

export const offerCode = (sdp: string) => encodeCode({ t: 'o', sdp, app: SESSION_APP });
export const answerCode = (sdp: string) => encodeCode({ t: 'a', sdp, app: SESSION_APP });

export type CodeRead = { ok: true; sdp: string } | { ok: false; error: string };

/** The host reads a guest's code: an offer with its description, not a board's. */
export function readGuestOffer(text: string): CodeRead {
  const d = decodeCode(text);
  if (!d.ok) return d;
  if (d.code.app === BOARD_APP) return { ok: false, error: BOARD_CODE };
  if (d.code.t !== 'o' || typeof d.code.sdp !== 'string' || !d.code.sdp) return { ok: false, error: NOT_A_PEER_REQUEST };
  return { ok: true, sdp: d.code.sdp };
}

/** The guest reads the host's answer; `ownSdp` is its own offer (pasted back by mistake). */
export function readHostAnswer(text: string, ownSdp: string): CodeRead {
  const d = decodeCode(text);
  if (!d.ok) return d;
  if (d.code.t === 'o' && d.code.sdp === ownSdp) return { ok: false, error: OWN_OFFER };
  if (d.code.t !== 'a' || typeof d.code.sdp !== 'string' || !d.code.sdp) return { ok: false, error: NOT_HOST_ANSWER };
  if (d.code.app === BOARD_APP) return { ok: false, error: BOARD_ANSWER };
  return { ok: true, sdp: d.code.sdp };
}
