// Size limits on files picked in the page, checked before any handler reads them.

const MB = 1_048_576;
export const PROJECT_FILE_LIMIT_MB = 400;
export const AUDIO_LIMIT_MB = 30;
export const IMAGE_LIMIT_MB = 25;
export const PROJECT_EXTENSIONS = ['.vrn', '.vyn', '.json'];

const mb = (bytes: number) => Math.ceil(bytes / MB);

/** Project files picked in web-page mode: the alert text, or null when the file may be opened. */
export function projectFileTooLarge(bytes: number): string | null {
  if (bytes <= PROJECT_FILE_LIMIT_MB * MB) return null;
  return (
    `Ese archivo pesa ${mb(bytes)} MB, demasiado para ser un proyecto de VORAN ` +
    `(el máximo que se abre es ${PROJECT_FILE_LIMIT_MB} MB). Si es tuyo, quítale imágenes o sonidos muy pesados.`
  );
}

// A picker may list file endings instead of (or beside) media types; both say what it accepts.
const AUDIO_ENDINGS = new Set(['.mp3', '.wav', '.ogg', '.oga', '.opus', '.m4a', '.aac', '.flac', '.weba']);
const IMAGE_ENDINGS = new Set(['.png', '.jpg', '.jpeg', '.webp', '.bmp', '.svg', '.avif', '.ico', '.gif', '.gpl', '.pal']);

/** Limit in MB of a picker by its `accept` list: audio 30, images/.gif/.gpl/.pal 25, else none. */
export function pickerLimitMb(accept: string): number | null {
  const parts = accept.toLowerCase().split(',').map((s) => s.trim());
  if (parts.some((p) => p.startsWith('audio/') || AUDIO_ENDINGS.has(p))) return AUDIO_LIMIT_MB;
  if (parts.some((p) => p.startsWith('image/') || IMAGE_ENDINGS.has(p))) return IMAGE_LIMIT_MB;
  return null;
}

/** Message refusing a picked file that is too large for its picker, or null. */
export function pickedFileTooLarge(file: { name: string; size: number }, accept: string): string | null {
  const limit = pickerLimitMb(accept);
  if (limit === null || file.size <= limit * MB) return null;
  return (
    `⚠ «${file.name}» pesa ${mb(file.size)} MB; el máximo es ${limit} MB. ` +
    'Reduce el archivo (imagen más pequeña, sonido más corto o comprimido) e inténtalo de nuevo.'
  );
}

export function isProjectFileName(name: string): boolean {
  const lower = name.toLowerCase();
  return PROJECT_EXTENSIONS.some((ext) => lower.endsWith(ext));
}
