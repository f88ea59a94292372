// The error console under the canvas: hidden while empty.
import type { Session } from '../model/session';
import { clear, h } from './dom';

export class ConsoleView {
  readonly el = h('div', { id: 'console', class: 'console' });

  constructor(private readonly s: Session) {}

  render(): void {
    const lines = this.s.console.lines;
    this.el.hidden = lines.length === 0;
    clear(this.el,
      h('div', { class: 'panel-head' },
        h('h3', {}, `Consola (${lines.length})`),
        h('button', { type: 'button', class: 'small', on: { click: () => {
          this.s.console.clear();
          this.s.emit('console');
        } } }, 'Limpiar')),
      h('div', { class: 'console-lines' }, ...lines.map((l) => h('div', {}, l))));
  }
}
