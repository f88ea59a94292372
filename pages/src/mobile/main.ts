// VORAN Mobile page entry: a small touch-first home screen.
//
// The update notice (appended by the page build) fills the version line `#vverm`; the project
// list stays empty until the device store is filled by a Workspace session.
import './style.css';

function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  props: { className?: string; id?: string; text?: string } = {},
  children: Node[] = [],
): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  if (props.className) node.className = props.className;
  if (props.id) node.id = props.id;
  if (props.text !== undefined) node.textContent = props.text;
  for (const child of children) node.appendChild(child);
  return node;
}

function render(app: HTMLElement): void {
  const header = element('header', { className: 'vm-head' }, [
    element('h1', { text: 'VORAN Mobile' }),
    element('p', { className: 'vm-desc', text: 'Versión móvil: trabaja en equipo y sincroniza con VORAN Workspace.' }),
    element('p', { className: 'vm-ver', id: 'vverm', text: 'MOBILE' }),
  ]);
  const projects = element('section', { className: 'vm-projects' }, [
    element('h2', { text: 'Proyectos' }),
    element('ul', { className: 'vm-list', id: 'vm-list' }, [
      element('li', { className: 'vm-empty', text: 'Aún no hay proyectos en este dispositivo.' }),
    ]),
  ]);
  app.replaceChildren(header, projects);
}

const app = document.getElementById('app');
if (app) render(app);
export {};
