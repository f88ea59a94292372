// Fixed sizes of the running game: the view every layout is shown in and the caps on what a run
// keeps.
export const VIEW_W = 1920;
export const VIEW_H = 1080;
export const MAX_INSTANCES = 3000;
export const HUD_KEEP = 80;
export const WARNINGS_KEEP = 100;
