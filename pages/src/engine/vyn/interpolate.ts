// `{…}` placeholders in displayed texts (text, textbox and button objects, HUD texts). Only used
// while a game runs; the editor shows placeholders as written.

import type { VynContext, VynWorld } from './context';
import { evaluateText } from './evaluate';
import { toText, toValue } from './values';

const PLACEHOLDER = /\{([^{}]*)\}/g;
const EXPRESSION_HINT = /[.(?&+\-*/^]/;
const IDENTIFIER = /^[\p{L}_][\p{L}\p{Nd}_]*$/u;
const MEMBER = /^\s*([\p{L}_][\p{L}\p{Nd}_]*)\s*\.\s*([\p{L}_][\p{L}\p{Nd}_]*)\s*$/u;

function evaluated(content: string, W: VynWorld): string | undefined {
  try {
    const v = evaluateText(content, { W, sol: null, self: null } satisfies VynContext);
    if (typeof v === 'number') return v === v ? String(Math.round(v * 1000) / 1000) : undefined;
    return v;
  } catch {
    return undefined;
  }
}

/** `Object.var`: that instance variable of the first instance named `Object`. */
function instanceVariable(content: string, W: VynWorld): string | undefined {
  const m = MEMBER.exec(content);
  if (!m) return undefined;
  const inst = W.instances.find((i) => i.name === m[1] && !i.dead && !i.gone);
  if (!inst || !inst.iv || !Object.prototype.hasOwnProperty.call(inst.iv, m[2])) return undefined;
  return toText(toValue(inst.iv[m[2]]));
}

export function interpolate(text: string, W: VynWorld): string {
  if (text.indexOf('{') < 0) return text;
  return text.replace(PLACEHOLDER, (whole, content: string) => {
    if (W.globals.has(content)) return toText(W.globals.get(content));
    if (EXPRESSION_HINT.test(content) || IDENTIFIER.test(content)) {
      const v = evaluated(content, W);
      if (v !== undefined) return v;
    }
    return instanceVariable(content, W) ?? whole;
  });
}
