// Addresses of public tunnelling services are temporary: a saved one stops working within hours,
// so it is never used as a lasting relay setting.
const TUNNEL_SUFFIXES = [
  '.trycloudflare.com', '.ngrok.io', '.ngrok-free.app', '.ngrok.app', '.ngrok-free.dev',
  '.loca.lt', '.localtunnel.me', '.serveo.net', '.lhr.life', '.pinggy.link', '.devtunnels.ms',
];

export function isTemporaryTunnel(address: string): boolean {
  let host: string;
  try {
    host = new URL(address.includes('://') ? address : `ws://${address}`).hostname.toLowerCase();
  } catch {
    return false;
  }
  return TUNNEL_SUFFIXES.some((s) => host.endsWith(s));
}

// The relay server used when no setting (or only a temporary one) is saved.
export const DEFAULT_RELAY_URL = 'wss://relay.voran.app';
