// The text tool of a board: sizes S, M, L and XL, the last one remembered on the device.

export const TEXT_SIZES: ReadonlyArray<readonly [string, number]> = [['S', 12], ['M', 20], ['L', 32], ['XL', 48]];
export const TEXT_SIZE_KEY = 'vdm:wbts';
export const TEXT_MAX = 200;

export function textSize(stored: string | null): number {
  const px = Number(stored);
  return TEXT_SIZES.some(([, s]) => s === px) ? px : 20;
}

/** What the user typed, ready to draw: one line, at most 200 characters. */
export function cleanText(text: string): string {
  return [...text.replace(/\s+/g, ' ').trim()].slice(0, TEXT_MAX).join('');
}
