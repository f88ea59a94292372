// The page's way to the native commands: the Command Bridge when the launcher (or the test host)
// serves the page, otherwise built-in sample answers so the design can be looked at in a browser.
import { invoke, type CommandArgs } from '../common/invoke';

export type Invoke = (command: string, args?: CommandArgs) => Promise<unknown>;

const SAMPLE_PRODUCTS = [
  {
    id: 'engine', name: 'VORAN Engine',
    desc: 'Editor y motor de videojuegos 2D. Diseña, programa por eventos y juega.',
    version: '1.0.0', running: false, error: null,
  },
  {
    id: 'mobile', name: 'VORAN Mobile',
    desc: 'Versión móvil: trabaja en equipo y sincroniza con VORAN Workspace.',
    version: '1.0.0', running: true, error: null,
  },
];

// The version the page build wrote into this page (the product version of the CMake project).
function builtVersion(): string {
  const declared = (globalThis as { VVER?: unknown }).VVER;
  return typeof declared === 'string' ? declared : '0.0.0';
}

export async function previewInvoke(command: string): Promise<unknown> {
  switch (command) {
    case 'list_products':
      return structuredClone(SAMPLE_PRODUCTS);
    case 'app_info':
      return { version: builtVersion(), data_dir: 'C:\\Users\\ejemplo\\AppData\\Roaming\\com.voran.launcher', pubkey: '' };
    case 'install_product':
      return 'ok';
    case 'notify_product':
      return false;
    default:
      return undefined;
  }
}

// The launcher serves the page from voran://app/ and the test host over http; a page opened from
// a file (or any other scheme) has no bridge behind it.
export function hasCommandBridge(protocol = globalThis.location?.protocol): boolean {
  return protocol === 'voran:' || protocol === 'http:' || protocol === 'https:';
}

export const pageInvoke: Invoke = hasCommandBridge() ? invoke : previewInvoke;
