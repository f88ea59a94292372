import { describe, expect, it } from 'vitest';
import { cardMarkup } from '../../src/launcher/ui/cards';
import { iconMarkup } from '../../src/launcher/ui/icon-markup';
import { statusLineMarkup } from '../../src/launcher/ui/status-line';
import { productsFolder, renderSignature } from '../../src/launcher/signature';
import type { Product, UpdateStatus } from '../../src/launcher/update/status';

const text = (html: string) => html.replace(/<[^>]*>/g, '').replace(/\s+/g, ' ').trim();
const at = new Date(2026, 4, 3, 9, 7).getTime();
const status = (st: UpdateStatus['st'], more: Partial<UpdateStatus> = {}): UpdateStatus => ({ st, at, latest: null, ...more });

describe('update status line', () => {
  it.each([
    [undefined, 'Actualizaciones: comprobando…', 'dim', false],
    [status('updating'), 'Actualizando…', 'accent', false],
    [status('pending', { latest: '1.3.0' }), 'v1.3.0 lista · se instala sola al cerrarlo', 'warn', false],
    [status('ok'), 'Al día · comprobado 09:07 Buscar ahora', 'ok', true],
    [status('offline'), 'Sin conexión con el servidor de actualizaciones Reintentar', 'warn', true],
    [status('nokey'), 'Falta la llave de verificación (ejecuta preparar_llave.ps1 y recompila)', 'warn', false],
    [status('nosupport'), 'Este sistema no puede verificar firmas (actualiza Microsoft Edge WebView2)', 'warn', false],
    [status('error', { msg: 'Paquete dañado' }), 'Paquete dañado Buscar ahora', 'err', true],
    [status('error', { msg: '' }), 'Error al comprobar Buscar ahora', 'err', true],
  ])('%j reads %j', (s, expected, dot, link) => {
    const html = statusLineMarkup(s);
    expect(text(html)).toBe(expected);
    expect(html).toContain(`dot ${dot}`);
    expect(html.includes('data-act="check"')).toBe(link);
  });
});

describe('product card', () => {
  const base: Product = { id: 'engine', name: 'VORAN Engine', desc: 'd', version: '1.2.0', running: false, error: null };
  const ctx = { status: undefined, fresh: null, seen: null, now: at, glowing: false };

  it('escapes every text that comes from outside', () => {
    const html = cardMarkup(
      { ...base, name: '<img src=x onerror=alert(1)>', desc: '"&', error: '<b>' },
      { ...ctx, status: status('error', { msg: '<script>' }), seen: { ver: '<i>', at } },
    );
    expect(html).not.toMatch(/<img src=x|<script>|<b>|<i>/);
    expect(html).toContain('&lt;img src=x onerror=alert(1)&gt;');
    expect(html).toContain('&quot;&amp;');
  });

  it.each([
    ['error', { error: 'Puerto ocupado' }, 'Con problemas', true, 'Abrir'],
    ['running', { running: true }, 'En ejecución', false, 'Mostrar ventana'],
    ['installed', {}, 'Instalado', false, 'Abrir'],
    ['not installed', { version: null }, 'No instalado', true, 'Abrir'],
  ])('%s product', (_n, more, runText, disabled, button) => {
    const html = cardMarkup({ ...base, ...more }, ctx);
    expect(html).toContain(`<span class="rs">${runText}</span>`);
    expect(/data-act="open" disabled/.test(html)).toBe(disabled);
    expect(html).toContain(`>${button}</button>`);
    expect(html.includes('class="badge"')).toBe(!!({ ...base, ...more }.version));
  });

  it('is fresh only while the mark names the installed version', () => {
    expect(cardMarkup(base, { ...ctx, fresh: '1.2.0' })).toContain('✔ Actualizado');
    expect(cardMarkup(base, { ...ctx, fresh: '1.2.0' })).toMatch(/class="card fresh"/);
    expect(cardMarkup(base, { ...ctx, fresh: '1.1.0' })).not.toContain('✔ Actualizado');
  });

  it.each([
    ['engine', true],
    ['mobile', true],
    ['workspace', false],
    ['constructor', false],
  ])('icon of %s: embedded picture %s, otherwise the letter V', (id, picture) => {
    const html = iconMarkup(id);
    expect(html.startsWith('<img class="icon" src="data:image/png;base64,')).toBe(picture);
    if (!picture) expect(html).toBe('<div class="icon letter">V</div>');
  });

  it('shows the last visit with its relative time', () => {
    expect(text(cardMarkup(base, { ...ctx, seen: { ver: '1.1.0', at: at - 90 * 60_000 } }))).toContain('Última vez que entraste: v1.1.0 · hace 2 h');
    expect(text(cardMarkup(base, ctx))).toContain('Aún no la has abierto aquí');
  });
});

describe('render signature and folder', () => {
  it('changes with the list, a status or a stored mark', () => {
    const list: Product[] = [{ id: 'engine', name: 'E', desc: '', version: '1.0.0', running: false, error: null }];
    const store = new Map<string, string>();
    const sig = () => renderSignature(list, { engine: status('ok') }, (k) => store.get(k) ?? null);
    const first = sig();
    expect(sig()).toBe(first);
    store.set('vl_fresh_engine', '1.0.0');
    expect(sig()).not.toBe(first);
  });

  it('joins the products folder with the separator of the data folder', () => {
    expect(productsFolder('C:\\Users\\ana\\AppData\\Roaming\\com.voran.launcher')).toBe('C:\\Users\\ana\\AppData\\Roaming\\com.voran.launcher\\products');
    expect(productsFolder('/home/ana/.local/share/com.voran.launcher')).toBe('/home/ana/.local/share/com.voran.launcher/products');
  });
});
