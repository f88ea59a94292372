import { describe, expect, test } from 'vitest';
import { createEmptyProject, normalise, type Project } from '../../src/engine/doc/index';
import { repairIdentifier } from '../../src/mobile/model/identifiers';
import { addJournalEntry, journalOf } from '../../src/mobile/model/journal';
import { addGroup, copyToInstances, countsLine, createObject, deleteType, editableHere, groupsOf, renameType, typesOf } from '../../src/mobile/model/objects';
import { RevisionKeeper, assetsOf, requestsOf, restoreRevision, upkeepRegistry, type MobileAsset } from '../../src/mobile/model/registry';

describe('identifier repair', () => {
  test.each([
    ['  Mi   héroe ', 'Objeto', [], 'Mi_héroe'],
    ['coin-2!', 'Objeto', [], 'coin2'],
    ['', 'Objeto', [], 'Objeto'],
    ['¿?', 'Emisor', [], 'Emisor'],
    ['3 vidas', 'Objeto', [], '_3_vidas'],
    ['x'.repeat(50), 'Objeto', [], 'x'.repeat(40)],
    ['Jugador', 'Objeto', ['Jugador'], 'Jugador_2'],
    ['Jugador', 'Objeto', ['Jugador', 'Jugador_2'], 'Jugador_3'],
    ['', 'Objeto', ['Objeto'], 'Objeto_2'],
  ])('%j → %j', (raw, fallback, taken, expected) => {
    expect(repairIdentifier(raw, fallback, taken)).toBe(expected);
  });
});

const who = { id: 'u_me', name: 'Ana' };

describe('change journal', () => {
  test.each([
    ['same entry 5 s later merges', 5000, {}, 0, 1, 2],
    ['same entry 9 s later stays apart', 9000, {}, 0, 2, 1],
    ['other text stays apart', 1000, { text: 'otra' }, 0, 2, 1],
    ['other asset stays apart', 1000, { asset: 'a_2' }, 0, 2, 1],
    ['other kind stays apart', 1000, { kind: 'request' as const }, 0, 2, 1],
    ['a synced entry is never renewed', 1000, {}, 1, 2, 1],
  ])('%s', (_n, later, change, synced, count, lastN) => {
    const doc = createEmptyProject('x');
    addJournalEntry(doc, who, { asset: 'a_1', text: 'modificó «A»' }, 10_000);
    journalOf(doc).synced = synced;
    addJournalEntry(doc, who, { asset: 'a_1', text: 'modificó «A»', ...change }, 10_000 + later);
    const j = journalOf(doc);
    expect(j.entries).toHaveLength(count);
    expect(j.entries.at(-1)!.n).toBe(lastN);
  });

  test('another author never merges; ids follow seq; at most 500 are kept', () => {
    const doc = createEmptyProject('x');
    addJournalEntry(doc, who, { text: 't' }, 1);
    addJournalEntry(doc, { id: 'u_2', name: 'Beto' }, { text: 't' }, 2);
    expect(journalOf(doc).entries.map((e) => e.id)).toEqual(['j1', 'j2']);
    for (let i = 0; i < 600; i++) addJournalEntry(doc, who, { text: 'n' + i }, 100 + i);
    const j = journalOf(doc);
    expect(j.entries).toHaveLength(500);
    expect(j.entries[0].seq).toBe(103);
    expect(j.entries[0]).toMatchObject({ role: 'designer', domain: 'graphics', kind: 'change' });
  });
});

describe('objects made on the device', () => {
  test('sprites and emitters get the device defaults and are listed as globals', () => {
    const doc = createEmptyProject('x');
    const s = createObject(doc, 'sprite', 'Héroe', 48);
    const e = createObject(doc, 'particles', '');
    const layout = doc.layouts[0];
    expect(s).toMatchObject({ type: 'sprite', x: 80, y: 80, w: 96, h: 96, color: '#8a8d96', ptpl: true, dz: true, glob: true, layer: layout.active });
    expect(s.anims![0]).toMatchObject({ name: 'Idle', fps: 8, loop: true, cw: 48, ch: 48 });
    expect(e).toMatchObject({ name: 'Emisor', w: 60, h: 60, rate: 40, life: 1.5, speed: 160, angle: -90, spread: 50, size: 8, gravity: 80, max: 300, color: '#ffb347', color2: '#ff3b3b' });
    expect(layout.gs).toEqual([s.id, e.id]);
    expect(doc.globals).toEqual([s.id, e.id]);
    expect(createObject(doc, 'sprite', 'Héroe', 7).name).toBe('Héroe_2');
    expect(createObject(doc, 'sprite', 'z', 7).anims![0].cw).toBe(32);
  });

  test('renaming and editing a type reaches every instance; programmer objects are not editable', () => {
    const doc = createEmptyProject('x');
    const s = createObject(doc, 'sprite', 'Moneda');
    const twin = { ...structuredClone(s), id: 999, tp: s.id };
    doc.layouts[0].objects.push(twin);
    s.anims![0].fps = 12;
    copyToInstances(doc, s, ['anims']);
    expect(twin.anims![0].fps).toBe(12);
    expect(renameType(doc, s, 'Oro puro')).toBe('Oro_puro');
    expect(twin.name).toBe('Oro_puro');
    expect(typesOf(doc, 'sprite')).toEqual([s]);
    expect(editableHere(s)).toBe(true);
    expect(editableHere(twin)).toBe(false);
    addGroup(doc, 'Todo', [s.id, twin.id], 5);
    deleteType(doc, s);
    expect(doc.layouts[0].objects).toEqual([]);
    expect(groupsOf(doc)[0]).toMatchObject({ id: 'g5', objs: [] });
  });

  test('counts distinct sprite and emitter names', () => {
    expect(countsLine({ layouts: [{ objects: [{ name: 'A', type: 'sprite' }, { name: 'A', type: 'sprite' }, { name: 'E', type: 'particles' }] }] })).toBe('1 objeto · 1 emisor');
    expect(countsLine({ layouts: 'bad' })).toBe('0 objetos · 0 emisores');
  });
});

function projectWithSprite(): { doc: Project; animId: number } {
  const doc = createEmptyProject('x');
  const s = createObject(doc, 'sprite', 'Jugador');
  s.anims![0].frames = [{ id: 100, d: 'data:image/png;base64,AAA' }];
  return { doc, animId: s.anims![0].id };
}

describe('asset registry', () => {
  test('every animation and sound gets one entry; names follow renames; gone holders are missing', () => {
    const { doc } = projectWithSprite();
    doc.sounds.push({ id: 77, name: 'salto', d: 'data:audio/wav;base64,' });
    const first = upkeepRegistry(doc, 1);
    expect(first.map((a) => [a.kind, a.name, a.folder, a.status, a.rev])).toEqual([
      ['anim', 'Jugador / Idle', 'Objetos/Jugador', 'ready', 1],
      ['audio', 'salto', 'Audio', 'ready', 1],
    ]);
    expect(first[0].id).toMatch(/^a_[0-9a-z]{12}$/);
    const obj = typesOf(doc, 'sprite')[0];
    renameType(doc, obj, 'Heroe');
    upkeepRegistry(doc, 2);
    expect(assetsOf(doc).map((a) => a.name)).toEqual(['Heroe / Idle', 'salto']);
    expect(assetsOf(doc)).toHaveLength(2);
    doc.sounds = [];
    upkeepRegistry(doc, 3);
    expect(assetsOf(doc)[1].missing).toBe(true);
  });

  test("a project that went through the Engine keeps its asset ids", () => {
    const { doc } = projectWithSprite();
    upkeepRegistry(doc, 1);
    const ids = assetsOf(doc).map((a) => a.id);
    const back = normalise(JSON.parse(JSON.stringify(doc)));
    upkeepRegistry(back, 2);
    expect(assetsOf(back).map((a) => a.id)).toEqual(ids);
    expect(assetsOf(back)[0].ref).toMatchObject({ k: 'anim' });
  });

  test('an edit makes a revision, delivers the asset and its requests, and writes the journal', () => {
    const { doc, animId } = projectWithSprite();
    const keeper = new RevisionKeeper();
    keeper.prime(doc, 1);
    const asset = assetsOf(doc)[0];
    asset.status = 'inwork';
    requestsOf(doc).push({ id: 'r1', assetId: asset.id, objName: 'Jugador', name: 'Idle', spec: { w: 32, h: 32, fps: 8 }, note: '', by: 'Prog', to: 'designer', state: 'pending', created: 1, updated: 1 });
    expect(keeper.afterEdit(doc, who, 2), 'nothing changed yet').toEqual([]);
    const anim = doc.layouts[0].objects[0].anims!.find((a) => a.id === animId)!;
    anim.frames[0].d = 'data:image/png;base64,BBB';
    expect(keeper.afterEdit(doc, who, 3)).toEqual([asset]);
    expect(asset).toMatchObject({ rev: 2, status: 'ready', updated: 3 });
    expect(asset.hist[0]).toMatchObject({ rev: 1, fps: 8, loop: true, frames: [{ id: 100, d: 'data:image/png;base64,AAA' }] });
    expect(requestsOf(doc)[0]).toMatchObject({ state: 'done', doneBy: 'Ana', updated: 3 });
    expect(journalOf(doc).entries.at(-1)).toMatchObject({ text: 'modificó «Jugador / Idle» (rev 2)', asset: asset.id });

    for (let i = 0; i < 5; i++) {
      anim.fps = 20 + i;
      keeper.afterEdit(doc, who, 10 + i);
    }
    expect(asset.rev).toBe(7);
    expect(asset.hist.map((h) => h.rev)).toEqual([6, 5, 4, 3]);

    restoreRevision(doc, asset, asset.hist[3], 555);
    keeper.afterEdit(doc, who, 20);
    expect(asset.rev).toBe(8);
    expect(anim.layers).toEqual([expect.objectContaining({ id: 555 })]);
  });

  test('a snapshot with more than 3,000,000 characters of images is not kept', () => {
    const { doc } = projectWithSprite();
    const anim = doc.layouts[0].objects[0].anims![0];
    anim.frames[0].d = 'data:image/png;base64,' + 'A'.repeat(3_000_001);
    const keeper = new RevisionKeeper();
    keeper.prime(doc, 1);
    anim.frames[0].d = 'data:image/png;base64,B';
    keeper.afterEdit(doc, who, 2);
    const asset = assetsOf(doc)[0] as MobileAsset;
    expect(asset.rev).toBe(2);
    expect(asset.hist).toEqual([]);
  });
});

describe('replacing an animation by pictures', () => {
  test('takes the pictures as one-layer frames and becomes a new revision; too large is refused', async () => {
    const { replaceWithPictures } = await import('../../src/mobile/model/registry');
    const { doc } = projectWithSprite();
    const keeper = new RevisionKeeper();
    keeper.prime(doc, 1);
    const asset = assetsOf(doc)[0];
    let next = 900;
    expect(replaceWithPictures(doc, asset, [{ w: 513, h: 10, d: 'x' }], () => next++)).toBe('La imagen es demasiado grande: el máximo es 512 px por lado.');
    expect(replaceWithPictures(doc, asset, [{ w: 8, h: 6, d: 'data:a' }, { w: 8, h: 6, d: 'data:b' }], () => next++)).toBeNull();
    const anim = doc.layouts[0].objects[0].anims![0];
    expect(anim).toMatchObject({ cw: 8, ch: 6, layers: [{ id: 900 }] });
    expect(anim.frames.map((f) => [f.d, (f.cels as unknown as Record<string, string>)[900]])).toEqual([['data:a', 'data:a'], ['data:b', 'data:b']]);
    keeper.afterEdit(doc, who, 2);
    expect(asset.rev).toBe(2);
  });
});
