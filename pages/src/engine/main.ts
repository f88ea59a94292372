// VORAN Engine page entry.
const app = document.getElementById('app');
if (app) app.innerHTML = '<h1>VORAN Engine</h1><p>Editor y motor de videojuegos 2D.</p>';
export {};
