// Every refusal of the update checker, word for word as the user sees it.
export const MSG = {
  serverStatus: (status: number) => `El servidor de actualizaciones respondió ${status}`,
  badEnvelope: 'Respuesta de actualizaciones no válida',
  badSignature: 'La firma de la actualización NO es válida: se ignoró.',
  badManifest: 'Manifiesto de actualización no válido',
  expired: 'La actualización publicada está caducada',
  needsLauncher: (v: string) => `Esta actualización necesita un Launcher más nuevo (${v})`,
  olderSeq: 'Actualización más vieja que una ya instalada (descartada)',
  downloadStatus: (status: number) => `No se pudo descargar (servidor: ${status})`,
  tooBig: 'El archivo descargado es más grande de lo anunciado',
  sizeMismatch: 'El tamaño de lo descargado no coincide',
  digestMismatch: 'El SHA-256 no coincide: archivo dañado o alterado',
  damaged: 'Paquete dañado',
  noEntry: 'El paquete no trae el programa esperado',
  notHtml: 'El contenido del paquete no es válido',
  noVersionDecl: (v: string) => `El programa del paquete no declara la versión ${v}`,
  // A server that stops answering: latest.json too slow, or a package download standing still.
  noAnswer: 'El servidor de actualizaciones no respondió a tiempo.',
  stalled: 'La descarga se detuvo: el servidor dejó de enviar datos.',
  lastInstallFailed: 'La última instalación falló. Pulsa «Buscar ahora» para reintentar.',
  keepsWorking: ' Tu versión actual sigue funcionando.',
} as const;

// Internal failure codes of the key import; they become the "nokey" and "nosupport" statuses.
export const NOKEY = 'NOKEY';
export const NOSUPPORT = 'NOSUPPORT';
