// The movement keys of one tick, as the behaviours read them (after blocks and simulation).
export interface Keys {
  left: boolean;
  right: boolean;
  up: boolean;
  down: boolean;
  jump: boolean; // Space (or the pad's button A)
}

export const noKeys = (): Keys => ({ left: false, right: false, up: false, down: false, jump: false });
