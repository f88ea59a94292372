// The update checker: sweeps every installed product, keeps pending releases of open products,
// installs the others behind the Update Screen, and runs the schedule. It touches no DOM itself:
// the page passes in its views, so the whole flow can run under test doubles.
import { isNewerVersion } from '../../common/version';
import { DEFAULT_UPDATE_BASE } from './constants';
import { DEFAULT_TIMEOUTS, type RequestTimeouts } from './deadline';
import { fetchLatest, packageUrl, updateBase } from './envelope';
import { downloadPackage } from './download';
import { importTrustedKeys } from './keys';
import { formatNotes, storedSeqValue, type Manifest } from './manifest';
import { MSG } from './messages';
import { verifyPackage } from './package';
import { asProductList, failureState, type InstallRecord, type Product, type UpdateStatus } from './status';

export interface RawCall {
  body: Uint8Array;
  headers: Record<string, string>;
}

export interface CheckerDeps {
  invoke(command: string, args?: Record<string, unknown> | RawCall): Promise<unknown>;
  fetch: typeof fetch;
  now(): number;
  sleep(ms: number): Promise<void>;
  storage: { get(k: string): string | null; set(k: string, v: string): void; remove(k: string): void };
  screen: UpdateScreenView;
  showSummary(batch: InstallRecord[]): void;
  redraw(full: boolean): Promise<void>;
  // Lets a product's card glow for the given time.
  glow(id: string, ms: number): void;
  // Time limits of requests to the update server (tests shorten them).
  timeouts?: RequestTimeouts;
}

// What the Update Screen must be able to show; the page implements it with DOM.
export interface UpdateScreenView {
  open(p: Product, from: string, to: string): void;
  step(active: 1 | 2 | 3): void;
  progress(fraction: number): void;
  allDone(): void;
  success(name: string, version: string): Promise<void>;
  // Resolves when the user presses "Cerrar".
  failure(text: string): Promise<void>;
}

const STEP_PAUSE_MS = 550;
const MIN_INSTALL_MS = 650;
const DONE_PAUSE_MS = 250;
const GLOW_MS = 2800;
export const SWEEP_EVERY_MS = 60_000;
export const TICK_MS = 2500;
export const REMIND_EVERY_MS = 60_000;

export class UpdateChecker {
  products: Product[] = [];
  readonly U: Record<string, UpdateStatus> = {};
  upBusy = false;
  chkBusy = false;
  launcherVersion = '0.0.1';
  pubkey = '';
  private keys: CryptoKey[] | null = null;
  private batch: InstallRecord[] = [];
  private lastReminder = 0;

  constructor(private readonly deps: CheckerDeps) {}

  base(): string {
    return updateBase(this.deps.storage.get('vl_upd_url'), DEFAULT_UPDATE_BASE);
  }

  // Replaces the product list with a fresh answer; a failed call keeps the previous one.
  async refreshList(): Promise<void> {
    try {
      const list = asProductList(await this.deps.invoke('list_products'));
      if (list) this.products = list;
    } catch {
      /* keep the previous list */
    }
  }

  private timeouts(): RequestTimeouts {
    return this.deps.timeouts ?? DEFAULT_TIMEOUTS;
  }

  private async trustedKeys(): Promise<CryptoKey[]> {
    if (!this.keys) this.keys = await importTrustedKeys(this.pubkey);
    return this.keys;
  }

  private setStatus(id: string, status: Omit<UpdateStatus, 'at'> & { at?: number }): void {
    this.U[id] = { at: this.deps.now(), ...status };
  }

  fetchLatest(id: string): Promise<Manifest | null> {
    return fetchLatest({
      base: this.base(),
      productId: id,
      launcherVersion: this.launcherVersion,
      storedSeq: storedSeqValue(this.deps.storage.get(`vl_seq_${id}`)),
      now: this.deps.now,
      keys: () => this.trustedKeys(),
      fetch: this.deps.fetch,
      timeoutMs: this.timeouts().latestMs,
    });
  }

  // The Update Sweep. Never throws: each product's failure becomes its status.
  async checkAll(manual = false): Promise<void> {
    if (this.upBusy || this.chkBusy) return;
    this.chkBusy = true;
    try {
      await this.refreshList();
      for (const p of [...this.products]) {
        if (!p.version || p.error) continue;
        await this.checkOne(p, manual);
      }
    } finally {
      this.chkBusy = false;
    }
    await this.deps.redraw(true);
    const batch = this.batch;
    this.batch = [];
    if (batch.length >= 2) this.deps.showSummary(batch);
  }

  private async checkOne(p: Product, manual: boolean): Promise<void> {
    try {
      const M = await this.fetchLatest(p.id);
      this.setStatus(p.id, { st: 'ok', latest: M ? M.version : null });
      if (!M || !isNewerVersion(M.version, p.version!)) return;
      if (p.running) {
        this.setStatus(p.id, { st: 'pending', latest: M.version, M });
        this.notify(p.id, M.version);
      } else if (manual || this.deps.storage.get(`vl_failed_${p.id}`) !== M.version) {
        this.chkBusy = false;
        try {
          await this.install(p, M);
        } finally {
          this.chkBusy = true;
        }
      } else {
        this.setStatus(p.id, { st: 'error', latest: M.version, msg: MSG.lastInstallFailed });
      }
    } catch (err) {
      const { st, msg } = failureState(err);
      this.setStatus(p.id, { st, msg, latest: this.U[p.id]?.latest ?? null });
    }
  }

  private notify(id: string, version: string): Promise<void> {
    return this.deps.invoke('notify_product', { id, version }).then(
      () => {},
      () => {},
    );
  }

  // Installs one release behind the Update Screen. Failures are shown there, never thrown.
  async install(p: Product, M: Manifest): Promise<void> {
    const { deps } = this;
    this.upBusy = true;
    const from = p.version ?? '';
    try {
      this.setStatus(p.id, { st: 'updating', latest: M.version });
      deps.screen.open(p, from, M.version);
      const started = deps.now();
      try {
        await this.downloadVerifyInstall(p, M);
        const waited = deps.now() - started;
        if (waited < MIN_INSTALL_MS) await deps.sleep(MIN_INSTALL_MS - waited);
        deps.screen.allDone();
        await deps.sleep(DONE_PAUSE_MS);
      } catch (err) {
        const text = err instanceof Error ? err.message : String(err);
        deps.storage.set(`vl_failed_${p.id}`, M.version);
        this.setStatus(p.id, { st: 'error', latest: M.version, msg: text });
        await deps.screen.failure(text + MSG.keepsWorking);
        return;
      }
      deps.storage.set(`vl_seq_${p.id}`, String(M.seq));
      deps.storage.set(`vl_fresh_${p.id}`, M.version);
      deps.storage.remove(`vl_failed_${p.id}`);
      this.batch.push({ id: p.id, name: p.name, from, to: M.version, notes: formatNotes(M.notes) });
      this.setStatus(p.id, { st: 'ok', latest: M.version });
      await deps.screen.success(p.name, M.version);
    } finally {
      this.upBusy = false;
    }
    await this.refreshList();
    await deps.redraw(true);
    deps.glow(p.id, GLOW_MS);
  }

  private async downloadVerifyInstall(p: Product, M: Manifest): Promise<void> {
    const { deps } = this;
    deps.screen.step(1);
    deps.screen.progress(0);
    const url = packageUrl(this.base(), M);
    const pkg = await downloadPackage(deps.fetch, url, M.size, (f) => deps.screen.progress(f), this.timeouts().stallMs);
    deps.screen.progress(1);
    deps.screen.step(2);
    await deps.sleep(STEP_PAUSE_MS);
    const entry = await verifyPackage(pkg, { productId: p.id, version: M.version, size: M.size, sha256: M.sha256 });
    deps.screen.step(3);
    await deps.sleep(STEP_PAUSE_MS);
    await deps.invoke('install_product', { body: entry, headers: { 'x-vl-id': p.id, 'x-vl-ver': M.version } });
  }

  // The 2,500 ms tick: redraw, then install pending releases whose product has closed, or remind.
  async tick(): Promise<void> {
    await this.deps.redraw(false);
    if (this.upBusy || this.chkBusy) return;
    const pending = this.products.filter((p) => this.U[p.id]?.st === 'pending');
    if (pending.some((p) => !p.running)) {
      await this.checkAll(false);
      return;
    }
    if (pending.length === 0 || this.deps.now() - this.lastReminder <= REMIND_EVERY_MS) return;
    this.lastReminder = this.deps.now();
    for (const p of pending) await this.notify(p.id, this.U[p.id].latest ?? '');
  }

  // Newest `at` of all statuses (0 when there are none), for the focus rule.
  newestCheck(): number {
    return Object.values(this.U).reduce((max, s) => Math.max(max, s.at || 0), 0);
  }

  onFocus(): void {
    if (this.deps.now() - this.newestCheck() > SWEEP_EVERY_MS) void this.checkAll(false);
  }
}

