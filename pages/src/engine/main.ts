// VORAN Engine page entry. The editor registers itself as a page part (it is cut out of game
// pages); once the document has loaded the page starts it — unless the page carries a game, in
// which case it boots straight into that game.
// Read first, before any start-up code changes the document.
import './page_source';
import './style.css';
import { bootGame } from './game/boot';
import { PAYLOAD_ID } from './game/payload';
import { pageParts } from './page_parts';
import { guardsApply, installShortcutGuards } from './bridge';

// Launcher windows (editor and game pages alike) lose the browser's own shortcuts.
if (guardsApply(location.href)) installShortcutGuards(window);

function boot(): void {
  const game = document.getElementById(PAYLOAD_ID);
  if (game) bootGame(game);
  else pageParts.editor?.start();
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', boot);
else queueMicrotask(boot);

export {};
