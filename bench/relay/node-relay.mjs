// The reference of bench/relay: a minimal session relay written with the `ws` package, the way a
// small Node service would do it (one process, pairing by key in a Map, JSON frames).
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../pages/package.json'));
const { WebSocketServer } = require('ws');

const port = Number(process.argv[2] ?? 17899);
const hosts = new Map(); // key → host socket
let next = 1;
const wss = new WebSocketServer({ host: '127.0.0.1', port, perMessageDeflate: false, maxPayload: 1 << 20 });
wss.on('connection', (ws) => {
  ws.on('message', (data) => {
    let f;
    try {
      f = JSON.parse(data.toString());
    } catch {
      return ws.send(JSON.stringify({ t: 'err', reason: 'bad json' }));
    }
    if (f.t === 'host') {
      if (hosts.has(f.key)) return ws.send(JSON.stringify({ t: 'err', reason: 'en uso' }));
      hosts.set(f.key, ws);
      ws.key = f.key;
      ws.guests = new Map();
      return ws.send(JSON.stringify({ t: 'hosted', key: f.key }));
    }
    if (f.t === 'join') {
      const host = hosts.get(f.key);
      if (!host) return ws.send(JSON.stringify({ t: 'err', reason: 'no session' }));
      ws.id = 'g' + next++;
      ws.host = host;
      host.guests.set(ws.id, ws);
      ws.send(JSON.stringify({ t: 'joined' }));
      return host.send(JSON.stringify({ t: 'peer', id: ws.id, ev: 'open' }));
    }
    if (f.t === 'd') {
      if (ws.guests) ws.guests.get(f.to)?.send(JSON.stringify({ t: 'd', d: f.d }));
      else if (ws.host) ws.host.send(JSON.stringify({ t: 'd', from: ws.id, d: f.d }));
    }
  });
  ws.on('close', () => {
    if (ws.guests) {
      hosts.delete(ws.key);
      for (const g of ws.guests.values()) g.close();
    } else if (ws.host) {
      ws.host.guests?.delete(ws.id);
      ws.host.send(JSON.stringify({ t: 'peer', id: ws.id, ev: 'close' }));
    }
  });
});
wss.on('listening', () => console.log('ready'));
