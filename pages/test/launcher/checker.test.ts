import { beforeEach, describe, expect, it } from 'vitest';
import { UpdateChecker, type CheckerDeps } from '../../src/launcher/update/checker';
import type { InstallRecord, Product } from '../../src/launcher/update/status';
import { envelope, gzip, manifestFor, newSigner, page, tar } from './fixtures';

const signer = newSigner();
const BASE = 'http://upd.test';

interface Release {
  id: string;
  version: string;
  extra?: Record<string, unknown>;
  pkg?: Uint8Array;
}

function entryName(id: string) {
  return id === 'engine' ? 'Voran_Engine.html' : 'Voran_Mobile.html';
}

class World {
  files = new Map<string, () => Response>();
  store = new Map<string, string>([['vl_upd_url', BASE]]);
  products: Product[] = [];
  calls: { command: string; args: unknown }[] = [];
  failures: string[] = [];
  summaries: InstallRecord[][] = [];
  installRefusal: string | null = null;
  clock = Date.now();
  offline = false;

  publish({ id, version, extra = {}, pkg }: Release) {
    const archive = pkg ?? gzip(tar([{ name: entryName(id), data: page(version) }]));
    const m = manifestFor(id, version, archive, extra);
    this.files.set(`${BASE}/stable/${id}/latest.json`, () => Response.json(envelope(signer, JSON.stringify(m))));
    this.files.set(`${BASE}/stable/${id}/${version}/${id}-${version}.tar.gz`, () => new Response(archive as BodyInit));
  }

  product(id: string, version: string | null, more: Partial<Product> = {}): Product {
    const p = { id, name: id === 'engine' ? 'VORAN Engine' : 'VORAN Mobile', desc: '', version, running: false, error: null, ...more };
    this.products.push(p);
    return p;
  }

  deps(): CheckerDeps {
    return {
      invoke: async (command, args) => {
        this.calls.push({ command, args });
        if (command === 'list_products') return structuredClone(this.products);
        if (command === 'install_product') {
          if (this.installRefusal) throw this.installRefusal;
          const { headers } = args as { headers: Record<string, string> };
          this.products.find((p) => p.id === headers['x-vl-id'])!.version = headers['x-vl-ver'];
          return headers['x-vl-ver'];
        }
        if (command === 'notify_product') return true;
        return null;
      },
      fetch: (async (url: string) => {
        if (this.offline) throw new TypeError('Failed to fetch');
        const f = this.files.get(url);
        return f ? f() : new Response('no', { status: 404 });
      }) as typeof fetch,
      now: () => this.clock,
      sleep: async () => {},
      storage: {
        get: (k) => this.store.get(k) ?? null,
        set: (k, v) => void this.store.set(k, v),
        remove: (k) => void this.store.delete(k),
      },
      screen: {
        open() {}, step() {}, progress() {}, allDone() {},
        success: async () => {},
        failure: async (text) => void this.failures.push(text),
      },
      showSummary: (b) => void this.summaries.push(b),
      redraw: async () => {},
      glow: () => {},
    };
  }

  commands(name: string) {
    return this.calls.filter((c) => c.command === name);
  }
}

let w: World;
let checker: UpdateChecker;
beforeEach(() => {
  w = new World();
  checker = new UpdateChecker(w.deps());
  checker.pubkey = signer.publicPem;
});

describe('update sweep', () => {
  it('reports products with nothing published as up to date, skipping uninstalled and failing ones', async () => {
    w.product('engine', '1.0.0');
    w.product('mobile', null);
    w.product('other', '1.0.0', { error: 'puerto ocupado' });
    w.publish({ id: 'mobile', version: '2.0.0' });
    await checker.checkAll();
    expect(checker.U.engine).toMatchObject({ st: 'ok', latest: null });
    expect(checker.U.mobile).toBeUndefined();
    expect(checker.U.other).toBeUndefined();
  });

  it('keeps an older or equal release as up to date', async () => {
    w.product('engine', '1.0.0');
    w.publish({ id: 'engine', version: '1.0.0' });
    await checker.checkAll();
    expect(checker.U.engine).toMatchObject({ st: 'ok', latest: '1.0.0' });
    expect(w.commands('install_product')).toHaveLength(0);
  });

  it('installs a newer release of a closed product and records it', async () => {
    w.product('engine', '1.0.0');
    w.publish({ id: 'engine', version: '1.1.0', extra: { seq: 7, notes: 'a | b' } });
    await checker.checkAll();
    const [install] = w.commands('install_product');
    const { body, headers } = install.args as { body: Uint8Array; headers: Record<string, string> };
    expect(headers).toEqual({ 'x-vl-id': 'engine', 'x-vl-ver': '1.1.0' });
    expect(new TextDecoder().decode(body)).toBe(page('1.1.0'));
    expect(checker.U.engine).toMatchObject({ st: 'ok', latest: '1.1.0' });
    expect(w.store.get('vl_seq_engine')).toBe('7');
    expect(w.store.get('vl_fresh_engine')).toBe('1.1.0');
    expect(w.summaries).toHaveLength(0);
  });

  it('shows the summary when two products were installed in one sweep', async () => {
    w.product('engine', '1.0.0');
    w.product('mobile', '1.0.0');
    w.publish({ id: 'engine', version: '1.1.0', extra: { notes: 'Uno | Dos' } });
    w.publish({ id: 'mobile', version: '1.0.5' });
    await checker.checkAll();
    expect(w.summaries).toEqual([[
      { id: 'engine', name: 'VORAN Engine', from: '1.0.0', to: '1.1.0', notes: 'Uno\nDos' },
      { id: 'mobile', name: 'VORAN Mobile', from: '1.0.0', to: '1.0.5', notes: '' },
    ]]);
  });

  it('keeps a release of a running product pending and tells the product', async () => {
    w.product('engine', '1.0.0', { running: true });
    w.publish({ id: 'engine', version: '1.1.0' });
    await checker.checkAll();
    expect(checker.U.engine).toMatchObject({ st: 'pending', latest: '1.1.0' });
    expect(w.commands('notify_product').map((c) => c.args)).toEqual([{ id: 'engine', version: '1.1.0' }]);
    expect(w.commands('install_product')).toHaveLength(0);
  });

  it('does not retry a failed version automatically, but a manual sweep or a later version does', async () => {
    w.product('engine', '1.0.0');
    w.installRefusal = 'VORAN Engine está abierto; se actualizará cuando lo cierres.';
    w.publish({ id: 'engine', version: '1.1.0' });
    await checker.checkAll();
    expect(w.failures).toEqual(['VORAN Engine está abierto; se actualizará cuando lo cierres. Tu versión actual sigue funcionando.']);
    expect(w.store.get('vl_failed_engine')).toBe('1.1.0');

    await checker.checkAll();
    expect(checker.U.engine).toMatchObject({ st: 'error', msg: 'La última instalación falló. Pulsa «Buscar ahora» para reintentar.' });
    expect(w.commands('install_product')).toHaveLength(1);

    w.installRefusal = null;
    await checker.checkAll(true);
    expect(w.commands('install_product')).toHaveLength(2);
    expect(w.store.has('vl_failed_engine')).toBe(false);

    w.publish({ id: 'engine', version: '1.2.0' });
    w.store.set('vl_failed_engine', '1.1.0');
    await checker.checkAll();
    expect(checker.U.engine).toMatchObject({ st: 'ok', latest: '1.2.0' });
  });

  it('stops a download at the first chunk beyond the announced size', async () => {
    w.product('mobile', '1.0.0');
    const pkg = gzip(tar([{ name: 'Voran_Mobile.html', data: page('1.1.0') }]));
    w.publish({ id: 'mobile', version: '1.1.0', pkg });
    const key = `${BASE}/stable/mobile/1.1.0/mobile-1.1.0.tar.gz`;
    w.files.set(key, () => new Response(new Uint8Array(pkg.length + 1)));
    await checker.checkAll();
    expect(w.failures).toEqual(['El archivo descargado es más grande de lo anunciado Tu versión actual sigue funcionando.']);
  });

  it.each([
    ['server down', (x: World) => { x.offline = true; }, 'offline'],
    ['no key', (_x: World, c: UpdateChecker) => { c.pubkey = ''; }, 'nokey'],
    ['bad status', (x: World) => x.files.set(`${BASE}/stable/engine/latest.json`, () => new Response('', { status: 500 })), 'error'],
  ])('turns %s into its status and goes on with the next product', async (_n, setup, st) => {
    w.product('engine', '1.0.0');
    w.product('mobile', '1.0.0');
    setup(w, checker);
    await checker.checkAll();
    expect(checker.U.engine.st).toBe(st);
    expect(checker.U.mobile.st).toBe(st === 'error' ? 'ok' : st);
  });

  it('ignores a sweep requested while another runs', async () => {
    w.product('engine', '1.0.0');
    const first = checker.checkAll();
    await checker.checkAll();
    await first;
    expect(w.commands('list_products')).toHaveLength(1);
  });
});

describe('guards', () => {
  it('ignores sweeps while an install waits on its failure dialog', async () => {
    w.product('engine', '1.0.0');
    w.installRefusal = 'Producto desconocido';
    let close = () => {};
    const deps = w.deps();
    deps.screen.failure = () => new Promise<void>((r) => { close = r; });
    checker = new UpdateChecker(deps);
    checker.pubkey = signer.publicPem;
    w.publish({ id: 'engine', version: '1.1.0' });
    const sweep = checker.checkAll();
    while (!checker.upBusy || w.commands('install_product').length === 0) await new Promise((r) => setTimeout(r, 5));
    await new Promise((r) => setTimeout(r, 20));
    const lists = w.commands('list_products').length;
    await checker.checkAll(true);
    await checker.tick();
    expect(w.commands('list_products')).toHaveLength(lists);
    close();
    await sweep;
    expect(checker.upBusy).toBe(false);
  });

  it('sweeps on focus only after a minute without a check', async () => {
    w.product('engine', '1.0.0');
    await checker.checkAll();
    const lists = () => w.commands('list_products').length;
    const before = lists();
    w.clock += 60_000;
    checker.onFocus();
    expect(lists()).toBe(before);
    w.clock += 1;
    checker.onFocus();
    await new Promise((r) => setTimeout(r, 50));
    expect(lists()).toBe(before + 1);
  });
});

describe('schedule tick', () => {
  it('installs a pending release once its product has closed, and reminds at most every minute', async () => {
    const p = w.product('engine', '1.0.0', { running: true });
    w.publish({ id: 'engine', version: '1.1.0' });
    await checker.checkAll();
    expect(w.commands('notify_product')).toHaveLength(1);

    await checker.tick(); // the first tick after load reminds at once
    expect(w.commands('notify_product')).toHaveLength(2);
    w.clock += 30_000;
    await checker.tick();
    expect(w.commands('notify_product')).toHaveLength(2);
    w.clock += 31_000;
    await checker.tick();
    expect(w.commands('notify_product')).toHaveLength(3);

    p.running = false;
    await checker.refreshList();
    await checker.tick();
    expect(w.commands('install_product')).toHaveLength(1);
    expect(checker.U.engine).toMatchObject({ st: 'ok', latest: '1.1.0' });
  });
});
