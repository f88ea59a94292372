// The dialog over the runtime's real catalogue: searching "tecla" in step 1 of a new condition
// lists the keyboard conditions directly, and every parameter kind the catalogue uses has a field.
import { describe, expect, it } from 'vitest';
import { catalogue as engineCatalogue } from '../../../../src/engine/modules';
import { fromRuntimeCatalogue } from '../../../../src/engine/editor/events/model/catalogue';
import { allOrigins, definitionsOf, searchStepOne } from '../../../../src/engine/editor/events/model/origins';
import { buildItem, initialValues } from '../../../../src/engine/editor/events/model/params';
import { starter } from './fixture';

const catalogue = fromRuntimeCatalogue(engineCatalogue);
const definitions = engineCatalogue.definitions;

describe('the runtime catalogue in the dialog', () => {
  it('"tecla" lists the keyboard conditions and the Teclado card', () => {
    const { doc, sheetId } = starter();
    const found = searchStepOne(catalogue, allOrigins(doc, sheetId), 'tecla', true);
    expect(found.origins.map((o) => o.name)).toEqual(['Teclado']);
    const ids = found.defs.map((f) => f.def.id);
    expect(ids).toEqual(expect.arrayContaining(['keyDown', 'keyHit', 'keyUp']));
    expect(found.defs.every((f) => f.origin.name === 'Teclado')).toBe(true);
  });

  it('every definition builds an item from its initial values', () => {
    const { doc, sheetId, ids } = starter();
    for (const def of definitions.values()) {
      const target = def.s === 'obj' ? ids.Jugador : undefined;
      const built = buildItem(def, target, initialValues(doc, sheetId, def, null, target), null);
      expect(built, def.id).toHaveProperty('item.id', def.id);
    }
  });

  it('an object is offered behaviour and state-machine entries only when it has them', () => {
    const { doc, sheetId, ids } = starter();
    const offered = () => {
      const jugador = allOrigins(doc, sheetId).find((o) => o.kind === 'object' && o.id === ids.Jugador)!;
      return new Set(definitionsOf(catalogue, jugador, false).map((d) => d.id));
    };
    expect([offered().has('platImpulse'), offered().has('smGoto'), offered().has('setPos')]).toEqual([false, false, true]);
    const jugador = doc.layouts[0].objects.find((o) => o.id === ids.Jugador)!;
    jugador.bhv = [{ id: 90, t: 'platform', on: true, p: {} }];
    jugador.sm = { states: [] };
    expect([offered().has('platImpulse'), offered().has('smGoto')]).toEqual([true, true]);
  });
});
