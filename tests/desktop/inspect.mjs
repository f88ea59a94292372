// Evaluates an expression in a web page of the running launcher through WebKit's own remote
// inspector (enabled for the test run by WEBKIT_INSPECTOR_HTTP_SERVER) and prints the result
// as JSON. Usage: node --experimental-websocket inspect.mjs HOST:PORT PAGE_URL_PREFIX EXPRESSION
// With VORAN_USER_GESTURE=1 the expression runs as if the user had clicked (popups, for one).
const [server, urlPrefix, expression] = process.argv.slice(2);

async function targets() {
  const html = await (await fetch(`http://${server}/`)).text();
  const found = [];
  const row = /<div class="targeturl">([^<]*)<\/div>.*?ws=' \+ window\.location\.host \+ '([^']+)'/g;
  for (const m of html.matchAll(row)) found.push({ url: m[1], socket: m[2] });
  return found;
}

// WebKit's inspector answers a page expression with a Promise object; Runtime.awaitPromise then
// waits for it and returns its value.
function evaluate(socketPath) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(`ws://${server}${socketPath}`);
    let pageTarget = null;
    let outerId = 1;
    const toPage = (inner) => {
      if (pageTarget) {
        ws.send(JSON.stringify({ id: outerId++, method: 'Target.sendMessageToTarget', params: { targetId: pageTarget, message: JSON.stringify(inner) } }));
      } else {
        ws.send(JSON.stringify(inner));
      }
    };
    const finish = (fn, value) => { clearTimeout(timer); ws.close(); fn(value); };
    const timer = setTimeout(() => finish(reject, new Error('inspector timeout')), 15000);
    ws.onopen = () => setTimeout(() => toPage({ id: 100, method: 'Runtime.evaluate', params: { expression, returnByValue: false, emulateUserGesture: process.env.VORAN_USER_GESTURE === '1' } }), 300);
    ws.onerror = () => finish(reject, new Error('inspector socket error'));
    ws.onmessage = (event) => {
      const msg = JSON.parse(event.data);
      if (msg.method === 'Target.targetCreated' && msg.params?.targetInfo?.type === 'page') pageTarget = msg.params.targetInfo.targetId;
      const reply = msg.method === 'Target.dispatchMessageFromTarget' ? JSON.parse(msg.params.message) : msg;
      if (reply.id !== 100 && reply.id !== 101) return;
      if (reply.error) return finish(reject, new Error(JSON.stringify(reply.error)));
      const { result, wasThrown } = reply.result;
      if (wasThrown) return finish(reject, new Error(result.description || JSON.stringify(result)));
      if (reply.id === 100 && result.objectId) {
        const method = result.className === 'Promise' ? 'Runtime.awaitPromise' : 'Runtime.getProperties';
        if (method === 'Runtime.awaitPromise') {
          toPage({ id: 101, method, params: { promiseObjectId: result.objectId, returnByValue: true } });
          return;
        }
        // A plain object: ask for it again by value.
        toPage({ id: 101, method: 'Runtime.callFunctionOn', params: { objectId: result.objectId, functionDeclaration: 'function(){return this}', returnByValue: true } });
        return;
      }
      finish(resolve, result.value === undefined ? null : result.value);
    };
  });
}

const list = await targets();
// The page at exactly that address first: the engine page's own games live under the same origin.
const target = list.find((t) => t.url === urlPrefix) ?? list.find((t) => t.url.startsWith(urlPrefix));
if (!target) {
  console.error(`no inspectable page at ${urlPrefix} (have: ${list.map((t) => t.url).join(', ')})`);
  process.exit(2);
}
try {
  console.log(JSON.stringify(await evaluate(target.socket)));
} catch (err) {
  console.error(err.message);
  process.exit(1);
}
