// Errors of the expression language: one Spanish sentence plus the character range [start, end)
// of the fault in the source text, so the editor can underline it.

export class VynError extends Error {
  readonly at: [number, number];

  constructor(message: string, at: [number, number]) {
    super(message);
    this.name = 'VynError';
    this.at = at;
  }
}

export function isVynError(e: unknown): e is VynError {
  return e instanceof VynError;
}
