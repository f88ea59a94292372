// HUD messages and the project warning list of a game.
import { HUD_KEEP, WARNINGS_KEEP } from './limits';
import type { Game } from './types';

export function hudMessage(game: Game, text: string): void {
  game.hud.push({ text, at: game.nowMs });
  if (game.hud.length > HUD_KEEP) game.hud.splice(0, game.hud.length - HUD_KEEP);
}

// Warn: HUD message with "⚠ " plus the project warning list (last 100 distinct consecutive).
export function warn(game: Game, message: string): void {
  const text = '⚠ ' + message;
  hudMessage(game, text);
  if (game.warnings[game.warnings.length - 1] !== text) game.warnings.push(text);
  if (game.warnings.length > WARNINGS_KEEP) game.warnings.splice(0, game.warnings.length - WARNINGS_KEEP);
}
