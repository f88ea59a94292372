// "Revisar proyecto": the layout check of every layout's sheet, each sheet once.
import type { Layout, Project } from '../../doc';

/** The runtime's check of one layout's sheet. */
export type LayoutCheck = (doc: Project, layout: Layout) => string[];

export function checkProject(doc: Project, check: LayoutCheck): string[] {
  const seen = new Set<number | null>();
  const out: string[] = [];
  for (const layout of doc.layouts) {
    if (seen.has(layout.sheet)) continue;
    seen.add(layout.sheet);
    out.push(...check(doc, layout));
  }
  return out;
}
