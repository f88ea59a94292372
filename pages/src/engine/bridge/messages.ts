// Texts the bridge shows or puts into its errors. The server's own sentences (file API) pass
// through unchanged; these cover what the page itself notices about an answer.
export const BRIDGE_MSG = {
  emptyStatus: (status: number) => `error ${status}`,
  badJson: 'La respuesta de VORAN Launcher no es válida',
  network: 'No se pudo conectar con VORAN Launcher',
  saveFailed: (m: string) => `⚠ No se pudo guardar en el archivo (${m}). Prueba «Guardar como…»`,
  saveAsFailed: (m: string) => `⚠ No se pudo guardar: ${m}`,
  savedManual: '💾 Guardado',
  savedAs: (name: string) => `💾 Guardado en «${name}.vrn»`,
  savedAuto: (hhmm: string) => `Auto-Save ✓ ${hhmm}`,
  reminder: 'Este proyecto aún no está guardado en un archivo: pulsa Guardar',
} as const;
