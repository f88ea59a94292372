// Names and messages of a game exported as one .html file. DOM-free.

/** Every run of characters other than letters, digits, `_` and `-` becomes `_`. */
export function gameFileName(title: string): string {
  const base = title.replace(/[^\p{L}\p{N}_-]+/gu, '_');
  return `${base.replace(/^_+$/, '') || 'juego'}.html`;
}

export const exportedMessage = (length: number) => `Juego exportado (${Math.round(length / 1024)} KB)`;
export const exportFailed = (message: string) => `⚠ No se pudo exportar: ${message}`;
