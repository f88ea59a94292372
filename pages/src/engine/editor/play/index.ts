// Starting games from the editor: the play choices and menu, the game window request, the export
// of a standalone game page and the debug mode.
export { PlayController, playFromEditor, setPlayController, lastPlayChoice, type PlayHost } from './controller';
export { playMenuItems, playRequest, type PlayRequest } from './choice';
export { exportGameDialog } from './export_dialog';
export { playing, runState, stopPlaying, onPlayStopped } from './play_here';
export { playInEditorWindow } from './controller';
