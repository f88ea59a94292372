// The module seam: a module's systems run in their stage, its functions read like built-ins, its
// normalisation step runs through normalise, and its slots reset (or not) on a layout change.
import { describe, expect, it } from 'vitest';
import { normalise } from '../../../src/engine/doc';
import { MODULES } from '../../../src/engine/modules';
import { buildCatalogue, slot, slotOf, startHeadless, tick, type EngineModule, type Phase } from '../../../src/engine/runtime';
import { a, c, ev, num, project } from './fixture';

function probe() {
  const seen: string[] = [];
  const perLayout = slot(() => ({ ticks: 0 }));
  const perGame = slot(() => ({ ticks: 0 }), 'game');
  const phases: Phase[] = ['layoutStart', 'advance', 'beforeEvents', 'afterEvents', 'frameEnd'];
  const mod: EngineModule = {
    id: 'prueba',
    functions: { Doble: (args) => Number(args[0]) * 2 },
    normalise: [(doc) => void (doc.desc = 'visto')],
    systems: [
      ...phases.map((phase) => ({ phase, run: () => void seen.push(phase) })),
      { phase: 'afterEvents' as const, whilePaused: true, run: (rs) => {
        slotOf(rs, perLayout).ticks++;
        slotOf(rs, perGame).ticks++;
      } },
    ],
  };
  return { seen, perLayout, perGame, catalogue: buildCatalogue([...MODULES, mod]) };
}

describe('engine modules', () => {
  it('run their systems in the frame loop\'s order and offer their functions to expressions', () => {
    const m = probe();
    const p = project({ vars: [num(1, 'n')], events: [ev([c('start')], [a('setVar', { var: 1, value: '=Doble(21)' })])] });
    const game = startHeadless(p, { catalogue: m.catalogue, seed: 1 });
    tick(game, 1 / 60, 16);
    expect(m.seen).toEqual(['layoutStart', 'advance', 'beforeEvents', 'afterEvents', 'frameEnd']);
    expect(game.rs.globals.get('n')).toBe(42);
  });

  it('keep layout slots for one layout and game slots for the whole game', () => {
    const m = probe();
    const p = project({ events: [ev([c('keyHit', { key: 'KeyR' })], [a('restart')])] });
    const game = startHeadless(p, { catalogue: m.catalogue, seed: 1 });
    for (let i = 0; i < 3; i++) tick(game, 1 / 60, i * 16);
    game.rs.input.held.clear();
    game.rs.input.pressed.add('KeyR');
    tick(game, 1 / 60, 64);
    tick(game, 1 / 60, 80);
    expect([slotOf(game.rs, m.perLayout).ticks, slotOf(game.rs, m.perGame).ticks]).toEqual([1, 5]);
  });

  it('bring their normalisation steps through the catalogue, and only when listed', () => {
    const m = probe();
    expect(normalise(project({}), m.catalogue.normaliseSteps).desc).toBe('visto');
    expect(normalise(project({}), buildCatalogue(MODULES).normaliseSteps).desc).toBeUndefined();
  });
});
