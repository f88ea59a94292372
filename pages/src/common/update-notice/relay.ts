// Where a product page published on the web finds version.json.
import { DEFAULT_RELAY_URL, isTemporaryTunnel } from '../tunnel';

export function relayBase(pageProtocol: string, pageOrigin: string, saved: string | null): string {
  if (pageProtocol === 'http:' || pageProtocol === 'https:') return pageOrigin.replace(/\/+$/, '');
  let base = (saved ?? '').trim();
  if (base === '' || isTemporaryTunnel(base)) base = DEFAULT_RELAY_URL;
  return base.replace(/^ws/i, 'http').replace(/\/+$/, '');
}
