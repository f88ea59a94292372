// Serves a folder of published releases on a free loopback port for the desktop update scenario,
// with the same static server (cross-origin GET allowed) as the browser tests. Writes its base URL
// to READY_FILE once it listens, and stops on SIGTERM.
// Usage: node update_server.mjs ROOT READY_FILE
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { startUpdateServer } from '../../pages/e2e/support/update-server.mjs';

const [root, readyFile] = process.argv.slice(2);
const server = await startUpdateServer(path.resolve(root));
await writeFile(readyFile, server.base);
const stop = () => server.close().then(() => process.exit(0));
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
