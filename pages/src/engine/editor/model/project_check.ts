// "Revisar proyecto": the layout check of every layout's sheet, each sheet once.
import type { Project } from '../../doc/types';
import { checkLayout } from '../../runtime/check';

export function checkProject(doc: Project): string[] {
  const seen = new Set<number | null>();
  const out: string[] = [];
  for (const layout of doc.layouts) {
    if (seen.has(layout.sheet)) continue;
    seen.add(layout.sheet);
    out.push(...checkLayout(doc, layout));
  }
  return out;
}
