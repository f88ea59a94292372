// Playing a game in a canvas: the frame loop and the input listeners, and the loading of a
// layout's images before its first frame.
export { Player, type PlayerOptions, type PlayerDebug, type FrameTimes } from './player';
export { layoutImages, type LayoutImages } from './layout_images';
export { loadResources, loadingFor } from './loading';
export { gameAudioStream } from './web_audio';
