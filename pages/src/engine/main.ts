// VORAN Engine page entry. The editor registers itself as a page part (it is cut out of game
// pages); once the document has loaded the page starts it.
import './style.css';
import { pageParts } from './page_parts';

function boot(): void {
  pageParts.editor?.start();
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', boot);
else queueMicrotask(boot);

export {};
