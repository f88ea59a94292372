// The Engine page's own HTML as it stood when the page script began to run: "<!DOCTYPE html>",
// a line break, then everything up to and including the page script (what follows it, like the
// update notice, is not parsed yet). The editor cuts its game pages from this text, so they match
// the page the user is running. Game pages keep nothing: they never build another game.
import { PAYLOAD_ID } from './game/payload';

let source = '';

if (typeof document !== 'undefined' && !document.getElementById(PAYLOAD_ID)) {
  source = '<!DOCTYPE html>\n' + document.documentElement.outerHTML;
}

export const pageSource = () => source;
