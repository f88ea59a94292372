// Fixed values of the update channel and packages.
export const CHANNEL = 'stable';
export const MAX_PACKAGE_SIZE = 67_108_864;
export const ENTRY_FILES: Record<string, string> = {
  engine: 'Voran_Engine.html',
  mobile: 'Voran_Mobile.html',
};
// Used when vl_upd_url holds nothing: the maker's update server.
export const DEFAULT_UPDATE_BASE = 'https://updates.voran.app';
