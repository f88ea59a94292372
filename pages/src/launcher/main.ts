// Launcher page entry: the product grid, panels, the update checker and its schedule.
import './ui/styles.css';
import { storageGet, storageGetJson, storageRemove, storageSet } from '../common/storage';
import { pageInvoke } from './bridge';
import { productsFolder, renderSignature } from './signature';
import { cardMarkup, PLACEHOLDER_CARD } from './ui/cards';
import { ACCOUNT_MARKUP, closePanels, openPanel, settingsMarkup } from './ui/panels';
import { showSummary } from './ui/summary';
import { UpdateScreen } from './ui/update-screen';
import { SWEEP_EVERY_MS, TICK_MS, UpdateChecker } from './update/checker';
import { DEFAULT_UPDATE_BASE } from './update/constants';
import type { Product, UpdateStatus } from './update/status';

declare global {
  interface Window {
    __VL?: {
      checkAll(manual?: boolean): Promise<void>;
      U(): Record<string, UpdateStatus>;
      list(): Product[];
    };
  }
}

const BRAND_SVG = `<svg viewBox="0 0 24 24" fill="none" stroke="#9a82ff" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"><path d="M4 5l8 14 8-14"/><path d="M9 5l3 5 3-5" stroke="#3ecf8e"/></svg>`;

document.body.innerHTML = `
  <header class="hdr"><div class="brand">${BRAND_SVG}</div>
    <div><div class="word">VORAN</div><div class="sub">Launcher</div></div><div class="sp"></div>
    <button class="pill" type="button" id="vlacct"><span class="dot grey"></span>Invitado</button>
    <button class="pill" type="button" id="vlcfg">⚙ Configuración</button></header>
  <main><h2 class="sec">Productos</h2><div class="grid" id="vlgrid"></div></main>
  <footer class="ftr"><span id="vlver">VORAN Launcher</span><span>Datos de tus proyectos: separados de la instalación</span></footer>`;

const grid = document.getElementById('vlgrid')!;
const screen = new UpdateScreen();
const launching = new Set<string>();
const glowUntil = new Map<string, number>();
let lastSignature = '';
let folderText = '…';

const checker: UpdateChecker = new UpdateChecker({
  invoke: pageInvoke,
  fetch: (input, init) => fetch(input, init),
  now: () => Date.now(),
  sleep: (ms) => new Promise((r) => setTimeout(r, ms)),
  storage: { get: storageGet, set: storageSet, remove: storageRemove },
  screen,
  showSummary,
  redraw: (full) => redraw(full),
  glow: (id, ms) => {
    glowUntil.set(id, Date.now() + ms);
    document.querySelector(`.card[data-id="${CSS.escape(id)}"]`)?.classList.add('glow');
    setTimeout(() => {
      glowUntil.delete(id);
      document.querySelector(`.card[data-id="${CSS.escape(id)}"]`)?.classList.remove('glow');
    }, ms);
  },
});

function seenRecord(id: string): { ver: string; at: number } | null {
  const v = storageGetJson(`vl_seen_${id}`) as { ver?: unknown; at?: unknown } | null;
  if (!v || typeof v !== 'object' || typeof v.ver !== 'string') return null;
  return { ver: v.ver, at: typeof v.at === 'number' ? v.at : Date.now() };
}

async function redraw(full: boolean): Promise<void> {
  if (!checker.upBusy) await checker.refreshList();
  const signature = renderSignature(checker.products, checker.U, storageGet);
  if (full) lastSignature = '';
  if (signature === lastSignature) return;
  lastSignature = signature;
  const now = Date.now();
  grid.innerHTML =
    checker.products
      .map((p) =>
        cardMarkup(p, {
          status: checker.U[p.id],
          fresh: storageGet(`vl_fresh_${p.id}`),
          seen: seenRecord(p.id),
          now,
          glowing: (glowUntil.get(p.id) ?? 0) > now,
        }),
      )
      .join('') + PLACEHOLDER_CARD;
}

async function openProduct(p: Product, button: HTMLButtonElement): Promise<void> {
  if (checker.upBusy || launching.has(p.id)) return;
  launching.add(p.id);
  button.disabled = true;
  try {
    await pageInvoke('launch_product', { id: p.id });
    storageRemove(`vl_fresh_${p.id}`);
    if (p.version) storageSet(`vl_seen_${p.id}`, JSON.stringify({ ver: p.version, at: Date.now() }));
  } catch (err) {
    alert(`No se pudo abrir: ${err instanceof Error ? err.message : String(err)}`);
  } finally {
    launching.delete(p.id);
    await redraw(true);
  }
}

grid.addEventListener('click', (e) => {
  const target = e.target as HTMLElement;
  const act = target.closest<HTMLElement>('[data-act]');
  const id = target.closest<HTMLElement>('.card')?.dataset.id;
  if (!act || !id) return;
  if (act.dataset.act === 'check') void checker.checkAll(true);
  if (act.dataset.act === 'open') {
    const p = checker.products.find((x) => x.id === id);
    if (p) void openProduct(p, act as HTMLButtonElement);
  }
});

document.getElementById('vlcfg')!.addEventListener('click', () =>
  openPanel('vlsettings', settingsMarkup(DEFAULT_UPDATE_BASE, folderText)),
);
document.getElementById('vlacct')!.addEventListener('click', () => openPanel('vlaccount', ACCOUNT_MARKUP));

// Registered first, in the capture phase: while an install runs no other handler sees a key.
window.addEventListener(
  'keydown',
  (e) => {
    if (checker.upBusy || screen.shown) {
      e.preventDefault();
      e.stopImmediatePropagation();
      return;
    }
    if (e.key === 'Escape') closePanels();
  },
  true,
);

window.__VL = {
  checkAll: (manual = false) => checker.checkAll(manual === true),
  U: () => checker.U,
  list: () => checker.products,
};

async function start(): Promise<void> {
  try {
    const info = (await pageInvoke('app_info')) as { version?: unknown; data_dir?: unknown; pubkey?: unknown };
    if (typeof info.version === 'string') {
      checker.launcherVersion = info.version;
      document.getElementById('vlver')!.textContent = `VORAN Launcher v${info.version}`;
    }
    if (typeof info.pubkey === 'string') checker.pubkey = info.pubkey;
    if (typeof info.data_dir === 'string') folderText = productsFolder(info.data_dir);
  } catch {
    /* the defaults stay: no key, the version the page was built with */
  }
  await redraw(true);
  setInterval(() => void checker.tick(), TICK_MS);
  void checker.checkAll(false);
  setInterval(() => void checker.checkAll(false), SWEEP_EVERY_MS);
  window.addEventListener('focus', () => checker.onFocus());
}

void start();
