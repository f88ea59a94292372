// The Update Notice at the end of every product page: remembers the last opened version, greets
// a newer Mobile page on the web with the green screen, tells the user while the product is open
// that a newer version exists, and outside the launcher polls version.json itself.
import { storageGet, storageGetJson, storageSet } from '../storage';
import { asRecord, isNewer, type VersionRecord } from './compare';
import { relayBase } from './relay';
import { NOTICE_CSS } from './styles';
import { addPendingButton, showBar, showGreen, showModal, systemNotice } from './views';

// Set per page by the build: 'engine' or 'mobile'.
declare const VUPD_PRODUCT: string;

const PRODUCTS: Record<string, { name: string; port: string }> = {
  engine: { name: 'VORAN Engine', port: '17871' },
  mobile: { name: 'VORAN Mobile', port: '17872' },
};

const FIRST_CHECK_MS = 6000;
const CHECK_EVERY_MS = 90_000;

declare global {
  interface Window {
    VVER?: unknown;
    VBUILD?: unknown;
    vUpd?: unknown;
  }
}

function start(prod: string): void {
  const { name, port } = PRODUCTS[prod];
  const key = `voran_lastver_${prod}`;
  const cur: VersionRecord = asRecord({ ver: window.VVER ?? '', build: window.VBUILD ?? '' });
  if (prod === 'mobile') {
    const label = document.getElementById('vverm');
    if (label) label.textContent = `MOBILE · v${cur.ver} · build ${cur.build}`;
  }
  const stored = storageGetJson(key) as { ver?: unknown; build?: unknown } | null;
  const prev = stored && typeof stored === 'object' && typeof stored.ver === 'string' ? asRecord(stored) : null;
  storageSet(key, JSON.stringify({ ver: cur.ver, build: cur.build, at: Date.now() }));
  const changed = !!prev && isNewer(cur, prev);
  const inVL = location.hostname === '127.0.0.1' && location.port === port;

  const style = document.createElement('style');
  style.textContent = NOTICE_CSS;
  (document.head || document.documentElement).appendChild(style);

  let pendingRecord: VersionRecord | null = null;
  const shown = new Set<string>();

  function notice(value: unknown): void {
    const rec = asRecord(value);
    if (rec.ver === '') return;
    pendingRecord = rec;
    const id = `${rec.ver}\n${rec.build}`;
    if (shown.has(id)) return;
    shown.add(id);
    if (prod === 'engine') {
      showModal(name, rec.ver, inVL, true);
      addPendingButton(() => {
        if (pendingRecord && !document.getElementById('vupback')) showModal(name, pendingRecord.ver, inVL);
      });
    } else {
      showBar(name, rec.ver);
      systemNotice(name, rec.ver);
    }
  }

  async function check(): Promise<VersionRecord | null> {
    if (inVL) return pendingRecord;
    try {
      const base = relayBase(location.protocol, location.origin, storageGet('voran_relay_url'));
      const res = await fetch(`${base}/version.json`, { cache: 'no-store' });
      if (!res.ok) return null;
      const all = (await res.json()) as Record<string, unknown>;
      const member = all && typeof all === 'object' ? all[prod] : undefined;
      if (!member || typeof member !== 'object') return null;
      const rec = asRecord(member);
      if (rec.ver && isNewer(rec, cur)) notice(rec);
      return member as VersionRecord;
    } catch {
      return null;
    }
  }

  window.vUpd = {
    prod,
    cur,
    prev,
    changed,
    inVL,
    check,
    notice,
    pending: () => pendingRecord,
    green: (version: unknown) => showGreen(name, String(version ?? '')),
  };

  const whenBody = () => {
    if (prod === 'mobile' && changed && !inVL) showGreen(name, cur.ver);
    if (inVL) return;
    setTimeout(() => {
      void check();
      setInterval(() => void check(), CHECK_EVERY_MS);
    }, FIRST_CHECK_MS);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'visible') void check();
    });
    window.addEventListener('online', () => void check());
    window.addEventListener('focus', () => void check());
  };
  if (document.body) whenBody();
  else document.addEventListener('DOMContentLoaded', whenBody);
}

if (typeof VUPD_PRODUCT === 'string' && PRODUCTS[VUPD_PRODUCT]) start(VUPD_PRODUCT);
