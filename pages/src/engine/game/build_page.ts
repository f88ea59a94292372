// Builds a game page from the built Engine page: the editor-only code and markup are cut out by
// their marks and the project rides along as a JSON script element the page boots from.
import type { Project } from '../doc';
import { escapeHtml } from '../../common/escape';
import { PAYLOAD_ID, payloadText, type GameOptions } from './payload';

// Only the editor and the command line build pages, so this file stays out of game pages.
export { PAYLOAD_ID };

const EDITOR_MODULES = /\/\*@ED:([\w-]+)\*\/[\s\S]*?\/\*@\/ED:\1\*\//g;
const EDITOR_MARKUP = /<!--@ED:markup-->[\s\S]*?<!--@\/ED:markup-->/;
// A page that keeps its own source in `VSRC` must not hand a second copy to the game.
const PAGE_SOURCE = /\bVSRC\s*=\s*(?:`(?:\\[\s\S]|[^`\\])*`|"(?:\\[\s\S]|[^"\\])*"|'(?:\\[\s\S]|[^'\\])*')/;
// The update notice follows the page's main script and talks to the launcher: a game has no use for it.
// Written so that this pattern's own text, which sits in the page script once the editor builds
// games, does not match itself (it would cut the rest of the page script).
const UPDATE_NOTICE = /\s*<script id=["']?vupd["']?>[\s\S]*?<\/script>/;
const ICON = /<link\b[^>]*\brel=["']?icon["']?[^>]*>/i;

// Stands where the editor markup was: while the document is still parsing, start-up code that
// looks for an editor element gets a hidden stand-in instead of null.
export const SHIM_SCRIPT =
  '<script>(function(){var d=document,g=d.getElementById.bind(d),box=null;' +
  "d.getElementById=function(id){var e=g(id);if(e||d.readyState!=='loading')return e;" +
  "if(!box){box=d.createElement('div');box.hidden=true;box.setAttribute('data-vshim','');(d.body||d.documentElement).appendChild(box);}" +
  "e=d.createElement('canvas');e.id=id;box.appendChild(e);return e;};" +
  "d.addEventListener('DOMContentLoaded',function(){if(box)box.remove();box=null;});})();</script>";

const GAME_STYLE = '<style>html,body{background:#000}#start,#editor{display:none!important}</style>';

export class GamePageError extends Error {}

/** The game page for `project` cut from the Engine page `pageHtml`. */
export function buildGamePage(pageHtml: string, project: Project, opts: GameOptions): string {
  if (!/<head>/i.test(pageHtml)) throw new GamePageError('la página del Engine no tiene <head>');
  const payload = `<script id="${PAYLOAD_ID}" type="application/json">${payloadText(project, opts)}</script>`;
  const head = `\n${GAME_STYLE}\n${payload}`;
  return pageHtml
    .replace(EDITOR_MODULES, '')
    .replace(EDITOR_MARKUP, () => SHIM_SCRIPT)
    .replace(PAGE_SOURCE, 'VSRC=""')
    .replace(UPDATE_NOTICE, '')
    .replace(ICON, '')
    .replace(/<head>/i, (m) => m + head)
    .replace(/<title>[\s\S]*?<\/title>/i, () => `<title>${escapeHtml(opts.title)}</title>`);
}
