// Text matching of the condition/action dialog: letter case and accents are ignored, so "tecla",
// "TECLA" and "técla" find "Teclado" alike.

/** Lower case without diacritics ("Animación" → "animacion"; "ñ" → "n"). */
export function normaliseAccents(text: string): string {
  return text.normalize('NFD').replace(/\p{M}+/gu, '').toLowerCase();
}

/** True when every blank-separated word of the query occurs in one of the texts. */
export function matchesQuery(query: string, ...texts: string[]): boolean {
  const words = normaliseAccents(query).split(/\s+/).filter(Boolean);
  if (!words.length) return true;
  const hay = texts.map(normaliseAccents).join('\u0000');
  return words.every((w) => hay.includes(w));
}
