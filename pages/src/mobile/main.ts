// VORAN Mobile page entry.
const app = document.getElementById('app');
if (app) app.innerHTML = '<h1>VORAN Mobile</h1><p>Trabaja en equipo y sincroniza con VORAN Workspace.</p>';
export {};
