// The Update Screen: a full-window overlay that blocks the launcher page while one install runs.
import { progressPercent } from '../update/download';
import type { UpdateScreenView } from '../update/checker';
import type { Product } from '../update/status';
import { iconMarkup } from './icon-markup';

const STEPS = ['Descargando', 'Verificando lo descargado (firma y contenido)', 'Instalando'];
const SUCCESS_HOLD_MS = 2300;
const FADE_MS = 600;

const wait = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

export class UpdateScreen implements UpdateScreenView {
  private el: HTMLElement | null = null;

  get shown(): boolean {
    return this.el !== null;
  }

  private q<T extends HTMLElement>(sel: string): T {
    return this.el!.querySelector(sel) as T;
  }

  open(p: Product, from: string, to: string): void {
    this.close();
    const el = document.createElement('div');
    el.className = 'ups';
    el.id = 'vlups';
    el.innerHTML = `<div class="box">
      ${iconMarkup(p.id, 'big')}
      <h1 class="ttl">Actualizando…</h1>
      <div class="vers"></div>
      <div class="steps">${STEPS.map((s, i) => `<div class="step" data-step="${i + 1}"><span class="c"></span><span>${s}</span></div>`).join('')}</div>
      <div class="bar"><i></i></div>
      <div class="wait">Espera un momento; el Launcher se desbloquea al terminar.</div>
      <div class="ftext hidden"></div>
      <button class="btn close hidden" type="button">Cerrar</button>
    </div>`;
    document.body.appendChild(el);
    this.el = el;
    this.q('.ttl').textContent = `Actualizando ${p.name}`;
    this.q('.vers').textContent = `v${from} → v${to}`;
  }

  step(active: 1 | 2 | 3): void {
    this.el?.querySelectorAll<HTMLElement>('.step').forEach((s) => {
      const n = Number(s.dataset.step);
      s.classList.toggle('done', n < active);
      s.classList.toggle('active', n === active);
      s.querySelector('.c')!.textContent = n < active ? '✓' : '';
    });
  }

  progress(fraction: number): void {
    if (this.el) this.q('.bar i').style.width = `${progressPercent(fraction)}%`;
  }

  allDone(): void {
    this.el?.querySelectorAll<HTMLElement>('.step').forEach((s) => {
      s.classList.remove('active');
      s.classList.add('done');
      s.querySelector('.c')!.textContent = '✓';
    });
  }

  async success(name: string, version: string): Promise<void> {
    if (!this.el) return;
    this.el.classList.add('done');
    this.q('.box').innerHTML = `<div class="okdisc">✓</div><h1>Actualizado</h1><div class="vers okname"></div>`;
    this.q('.okname').textContent = `${name} v${version}`;
    await wait(SUCCESS_HOLD_MS);
    this.el?.classList.add('fade');
    await wait(FADE_MS);
    this.close();
  }

  failure(text: string): Promise<void> {
    if (!this.el) return Promise.resolve();
    const el = this.el;
    el.classList.add('failed');
    this.q('.ttl').textContent = 'No se pudo actualizar';
    for (const sel of ['.steps', '.bar', '.wait']) this.q(sel).classList.add('hidden');
    const ftext = this.q('.ftext');
    ftext.textContent = text;
    ftext.classList.remove('hidden');
    const button = this.q<HTMLButtonElement>('.close');
    button.classList.remove('hidden');
    return new Promise((resolve) => {
      button.addEventListener('click', () => {
        this.close();
        resolve();
      });
    });
  }

  close(): void {
    this.el?.remove();
    this.el = null;
  }
}

