// Launcher page entry.
const app = document.getElementById('app');
if (app) app.innerHTML = '<h1>VORAN Launcher</h1>';
export {};
