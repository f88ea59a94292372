// Starting a game the one way the player and the headless runner share: create it with the
// catalogue, check its first layout and keep the findings for the start-up notice.
import type { Project } from '../doc';
import { checkLayout } from './check';
import { createGame, type GameOptions } from './state';
import type { CatalogueView, Game } from './types';

export interface StartOptions extends GameOptions {
  catalogue: CatalogueView;
}

export function startGame(project: Project, opts: StartOptions): Game {
  const { catalogue, ...rest } = opts;
  const game = createGame(project, catalogue, rest);
  game.validation = checkLayout(project, game.rs.layout, catalogue);
  for (const f of game.validation) game.warnings.push('⚠ ' + f);
  return game;
}
