// Centred panels over a dimmed backdrop: settings, account and the Update Summary.
import { escapeHtml } from '../../common/escape';

// A closer button, a click on the backdrop or Escape closes every open panel.
export function openPanel(id: string, inner: string): HTMLElement {
  document.getElementById(id)?.remove();
  const back = document.createElement('div');
  back.className = 'back';
  back.id = id;
  back.innerHTML = `<div class="panel">${inner}</div>`;
  back.addEventListener('click', (e) => {
    const target = e.target as HTMLElement;
    if (target === back || target.closest('[data-close]')) closePanels();
  });
  document.body.appendChild(back);
  return back;
}

export function closePanels(): void {
  document.querySelectorAll('.back').forEach((el) => el.remove());
}

export function settingsMarkup(updateBase: string, productsFolder: string): string {
  return `<h3>Configuración</h3>
    <div class="row"><div class="lbl">Canal de actualizaciones</div>
      <div class="seg"><button class="on" type="button" disabled>Estable</button><button type="button" disabled>Beta</button></div>
      <div class="note">Se podrá cambiar cuando llegue el actualizador.</div></div>
    <div class="row"><div class="lbl">Servidor de actualizaciones</div><div class="val">${escapeHtml(updateBase)}</div></div>
    <div class="row"><div class="lbl">Carpeta de productos instalados</div><div class="val folder">${escapeHtml(productsFolder)}</div></div>
    <div class="acts"><button class="btn sec" type="button" data-close>Cerrar</button></div>`;
}

export const ACCOUNT_MARKUP = `<h3>Cuenta</h3>
  <p>Estás usando VORAN como invitado. El inicio de sesión con cuenta llegará en una etapa posterior; por ahora no hace falta para abrir tus productos.</p>
  <div class="acts"><button class="btn sec" type="button" data-close>Cerrar</button></div>`;
