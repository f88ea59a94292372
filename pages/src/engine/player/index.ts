// Playing a game in a canvas: the frame loop and the input listeners.
export { Player, type PlayerOptions } from './player';
