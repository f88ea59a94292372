// Fixed values of the update channel and packages.
export const CHANNEL = 'stable';
export const MAX_PACKAGE_SIZE = 67_108_864;
// latest.json holds one signed manifest of a few hundred bytes (release notes included).
export const MAX_LATEST_SIZE = 65_536;
// The largest entry page the native side takes (the install command's limit).
export const MAX_ENTRY_SIZE = 67_108_864;
// Gunzipped output past this is refused: enough for the largest entry page with its tar header,
// end blocks and the record padding tar tools add, nothing a real package needs beyond that.
export const MAX_ARCHIVE_SIZE = MAX_ENTRY_SIZE + 65_536;
export const ENTRY_FILES: Record<string, string> = {
  engine: 'Voran_Engine.html',
  mobile: 'Voran_Mobile.html',
};
// Used when vl_upd_url holds nothing: the maker's update server.
export const DEFAULT_UPDATE_BASE = 'https://updates.voran.app';
