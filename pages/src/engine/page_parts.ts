// Parts of the Engine page that register themselves while the page script loads. The editor is
// cut out of game pages, so the page entry finds it here instead of importing it.
export interface PagePart {
  start(): void;
}

export const pageParts: { editor?: PagePart } = {};
