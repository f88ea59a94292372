// Files in and out of the page: a file picker for projects and images, and downloads (through
// an embedding host's downloads service when it offers one).

import { HOST_CANNOT_SAVE, downloadingMessage, hostRefusal } from '../store/export';

export function pickFile(accept: string): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.style.display = 'none';
    input.addEventListener('change', () => {
      resolve(input.files?.[0] ?? null);
      input.remove();
    });
    input.addEventListener('cancel', () => { resolve(null); input.remove(); });
    document.body.append(input);
    input.click();
  });
}

interface DownloadsService {
  save?: (req: { filename: string; content: string | Blob; mimeType: string }) => Promise<unknown>;
  download?: (req: { filename: string; content: string | Blob; mimeType: string }) => Promise<unknown>;
}

function hostDownloads(): DownloadsService | null {
  const c = (window as unknown as { claude?: Record<string, unknown> }).claude;
  const svc = c && typeof c === 'object' ? (c.downloads as DownloadsService | undefined) : undefined;
  return svc && (typeof svc.save === 'function' || typeof svc.download === 'function') ? svc : null;
}

export const inEmbeddingHost = (): boolean => hostDownloads() !== null;

/** Saves a file; answers the message to show. */
export async function download(filename: string, content: string | Blob, mimeType: string): Promise<string> {
  const svc = hostDownloads();
  if (svc) {
    try {
      const fn = (svc.save ?? svc.download)!.bind(svc);
      await fn({ filename, content, mimeType });
      return downloadingMessage(filename);
    } catch (err) {
      return hostRefusal(err);
    }
  }
  try {
    const blob = typeof content === 'string' ? new Blob([content], { type: mimeType }) : content;
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = filename;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
    return downloadingMessage(filename);
  } catch {
    return HOST_CANNOT_SAVE;
  }
}

/** Reads a picture file into RGBA pixels with the browser's decoder. */
export async function decodeImageFile(file: Blob): Promise<ImageData> {
  const bmp = await createImageBitmap(file);
  const c = document.createElement('canvas');
  c.width = bmp.width;
  c.height = bmp.height;
  const g = c.getContext('2d')!;
  g.drawImage(bmp, 0, 0);
  bmp.close();
  return g.getImageData(0, 0, c.width, c.height);
}

/** Every frame of an animated GIF where the browser can decode them, else its first picture. */
export async function decodeGifFrames(file: Blob): Promise<ImageData[]> {
  const Decoder = (globalThis as unknown as { ImageDecoder?: new (o: object) => { tracks: { ready: Promise<void>; selectedTrack?: { frameCount: number } }; decode(o: object): Promise<{ image: CanvasImageSource & { displayWidth: number; displayHeight: number; close(): void } }>; close(): void } }).ImageDecoder;
  if (!Decoder) return [await decodeImageFile(file)];
  const dec = new Decoder({ data: await file.arrayBuffer(), type: 'image/gif' });
  await dec.tracks.ready;
  const count = Math.min(64, dec.tracks.selectedTrack?.frameCount ?? 1);
  const out: ImageData[] = [];
  for (let i = 0; i < count; i++) {
    const { image } = await dec.decode({ frameIndex: i });
    const c = document.createElement('canvas');
    c.width = image.displayWidth;
    c.height = image.displayHeight;
    const g = c.getContext('2d')!;
    g.drawImage(image, 0, 0);
    out.push(g.getImageData(0, 0, c.width, c.height));
    image.close();
  }
  dec.close();
  return out;
}
