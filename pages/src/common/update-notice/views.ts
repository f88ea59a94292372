// The notice's own elements: green "updated" screen, Engine modal and pending button, Mobile bar.
import { escapeHtml } from '../escape';

const GREEN_MAX_MS = 3000;

export function showGreen(displayName: string, version: string): void {
  if (document.getElementById('vugreen')) return;
  const el = document.createElement('div');
  el.id = 'vugreen';
  el.innerHTML = `<div class="vur"></div><div class="vur b"></div><div class="vud">✓</div>
    <div class="vut">Actualizado</div><div class="vus"></div>`;
  el.querySelector('.vus')!.textContent = `${displayName} v${version.replace(/[^0-9.]/g, '')}`;
  const remove = () => el.remove();
  el.addEventListener('animationend', (e) => {
    if (e.target === el) remove();
  });
  el.addEventListener('click', remove);
  setTimeout(remove, GREEN_MAX_MS);
  document.body.appendChild(el);
}

// A newer notice replaces an open dialog (the user must see the newest version); reopening the
// pending record from the button leaves an open dialog alone.
export function showModal(displayName: string, ver: string, inLauncher: boolean, replace = false): void {
  const open = document.getElementById('vupback');
  if (open && !replace) return;
  open?.remove();
  const back = document.createElement('div');
  back.id = 'vupback';
  const v = escapeHtml(ver);
  const body = inLauncher
    ? `Ya hay una versión nueva (v${v}). Recomendamos <b>guardar el proyecto</b> y <b>reiniciar el Engine desde el Launcher</b>. La actualización se realiza automáticamente al salir.`
    : `Ya hay una versión nueva (v${v}). Recomendamos <b>guardar el proyecto</b> y <b>recargar la página</b> (Ctrl+F5) para usarla.`;
  const small = inLauncher ? 'No se cierra solo para que no pierdas cambios.' : 'No se recarga sola para que no pierdas cambios.';
  const reload = inLauncher ? '' : '<button type="button" class="vure" data-vu="reload">Recargar ahora</button>';
  back.innerHTML = `<div id="vupmodal" role="dialog"><div class="vuh"><span class="vui">⬆</span><b>${escapeHtml(displayName)} actualizado</b></div>
    <p>${body}</p><small>${small}</small>
    <div class="vua">${reload}<button type="button" class="vuok" data-vu="ok">Entendido</button></div></div>`;
  back.addEventListener('click', (e) => {
    const t = e.target as HTMLElement;
    const act = t.closest<HTMLElement>('[data-vu]')?.dataset.vu;
    if (act === 'reload') location.reload();
    else if (act === 'ok' || t === back) back.remove();
  });
  document.body.appendChild(back);
}

export function addPendingButton(onClick: () => void): void {
  if (document.getElementById('vupill')) return;
  const b = document.createElement('button');
  b.id = 'vupill';
  b.type = 'button';
  b.textContent = '⬆ Actualización pendiente';
  b.addEventListener('click', onClick);
  document.body.appendChild(b);
}

export function showBar(displayName: string, ver: string): void {
  document.getElementById('vupbar')?.remove();
  const bar = document.createElement('div');
  bar.id = 'vupbar';
  bar.innerHTML = `<span></span><button type="button" data-vu="reload">Actualizar</button><button type="button" class="vul" data-vu="later">Luego</button>`;
  bar.querySelector('span')!.textContent = `${displayName} se actualizó (v${ver}). Recarga para usar la versión nueva.`;
  bar.addEventListener('click', (e) => {
    const act = (e.target as HTMLElement).closest<HTMLElement>('[data-vu]')?.dataset.vu;
    if (act === 'reload') location.reload();
    if (act === 'later') bar.remove();
  });
  document.body.appendChild(bar);
}

// A system notification, only when the page already may show them; permission is never asked.
export function systemNotice(displayName: string, ver: string): void {
  try {
    if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
    new Notification(`${displayName} actualizado`, { body: `Hay una versión nueva (v${ver}). Abre la app para actualizar.` });
  } catch {
    /* notifications are a courtesy */
  }
}
