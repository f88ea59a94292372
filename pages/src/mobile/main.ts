// VORAN Mobile page entry: settings, the device store, the screens and the browser guards.
import './style.css';
import { UncaughtReporter, translateError } from '../engine/doc/index';
import { renderMenuEditor } from './editors/menus/view';
import { renderParticleEditor } from './editors/particles/view';
import { renderSpriteEditor } from './editors/sprite/view';
import { renderSync } from './session/sync_screen';
import { renderZozu, resumeBoard } from './zozu/board_screen';
import { renderBoard } from './zozu/board_editor';
import { claimMenu, claimSprite, noteViewOnly } from './session/live';
import { App } from './ui/app';
import { toast } from './ui/dom';
import { installGuards } from './ui/guards';
import { renderHome } from './ui/home';
import { renderWorkspace } from './ui/workspace';

declare global {
  interface Window {
    /** Debugging and test aid: the page's controller. */
    vMobile?: App;
  }
}

installGuards();

// Failures nobody caught become one sentence on screen; the work stays where it is.
const reporter = new UncaughtReporter();
const reportUncaught = (err: unknown) => {
  const text = reporter.report(err);
  if (text) toast(text, 8000);
};
window.addEventListener('error', (e) => {
  // The browser reports resize-observer loops as errors although nothing failed.
  if (!e.error && /ResizeObserver loop/.test(e.message)) return;
  reportUncaught(e.error ?? e.message);
});
window.addEventListener('unhandledrejection', (e) => reportUncaught(e.reason));

async function start(): Promise<void> {
  const root = document.getElementById('app')!;
  const app = new App(root);
  window.vMobile = app;
  app.register('home', () => renderHome(app));
  app.register('workspace', (tab) => (claimSprite(app, null), claimMenu(app, null), renderWorkspace(app, tab)));
  app.register('sprite', (id) => (noteViewOnly(), claimMenu(app, null), claimSprite(app, typeof id === 'number' ? id : null), renderSpriteEditor(app, id)));
  app.register('particles', (id) => renderParticleEditor(app, id));
  app.register('menu', (id) => (noteViewOnly(), claimSprite(app, null), claimMenu(app, id), renderMenuEditor(app, id)));
  app.register('sync', () => renderSync(app, true));
  app.register('zozu', (arg) => renderZozu(app, arg));
  app.register('board', () => renderBoard(app));
  await app.start();
  app.show('home');
  await resumeBoard(app);
  const save = () => void app.saver.flush();
  document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') save(); });
  window.addEventListener('pagehide', save);
  window.addEventListener('beforeunload', save);
  matchMedia('(prefers-color-scheme: light)').addEventListener?.('change', () => app.applySettings());
}

start().catch((err) => {
  const root = document.getElementById('app');
  if (root) root.textContent = translateError(err, 'VORAN Mobile no pudo arrancar').full;
});
