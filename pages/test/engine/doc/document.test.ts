import { describe, expect, it } from 'vitest';
import {
  createEmptyProject,
  createStarterProject,
  deleteFamily,
  deleteObject,
  exportFileName,
  newEventId,
  newPid,
  normalise,
  prepareForOpen,
  serialise,
  serialisePretty,
  translateError,
  DocumentTooDeepError,
  TOO_DEEP_DOCUMENT,
  UndoHistory,
  UncaughtReporter,
  type DocObject,
  type Project,
} from '../../../src/engine/doc';

describe('ids and new projects', () => {
  it('makes project and event ids of the documented shape', () => {
    expect(newPid(Date.UTC(2026, 0, 1))).toMatch(new RegExp(`^p${Date.UTC(2026, 0, 1).toString(36)}[0-9a-z]{4}$`));
    expect(newEventId(123456)).toMatch(new RegExp(`^v[0-9a-z]{6}${(123456).toString(36).slice(-3)}$`));
  });

  it('creates the empty project', () => {
    const p = createEmptyProject('Mi juego');
    expect(p).toMatchObject({ name: 'Mi juego', version: '1.0.0', vars: [], sounds: [] });
    expect(p.layouts).toHaveLength(1);
    const [l] = p.layouts;
    expect([l.name, l.w, l.h, l.bg, l.layers.map((x) => x.name)]).toEqual(['Layout 1', 1920, 1080, '#2a2d3a', ['Layer 0']]);
    expect(p.sheets.find((s) => s.id === l.sheet)!.name).toBe('Eventos · Layout 1');
    const ids = [l.id, l.layers[0].id, l.sheet];
    expect(new Set(ids).size).toBe(3);
    expect(p.next).toBe(Math.max(...(ids as number[])) + 1);
  });

  it('creates the starter game', () => {
    const p = createStarterProject('Demo');
    const [l] = p.layouts;
    const by = (n: string) => l.objects.find((o) => o.name === n)!;
    expect(p.vars).toEqual([{ id: expect.any(Number), name: 'score', type: 'number', v: '0' }]);
    expect([by('Jugador').x, by('Meta').x, by('Meta').color]).toEqual([300, 1500, '#35d0a5']);
    expect(by('Marcador')).toMatchObject({ type: 'text', text: 'Puntos: {score}', size: 56, w: 600, h: 80, x: 960, y: 100, color: '#ffffff' });
    const events = p.sheets[0].events;
    expect(events).toHaveLength(5);
    expect(events.slice(0, 4).map((e) => [e.conds[0].p.key, e.acts[0].id, e.acts[0].o, e.acts[0].p])).toEqual([
      ['ArrowLeft', 'move', by('Jugador').id, { vx: '-400', vy: '0' }],
      ['ArrowRight', 'move', by('Jugador').id, { vx: '400', vy: '0' }],
      ['ArrowUp', 'move', by('Jugador').id, { vx: '0', vy: '-400' }],
      ['ArrowDown', 'move', by('Jugador').id, { vx: '0', vy: '400' }],
    ]);
    const reach = events[4];
    expect(reach.conds[0]).toMatchObject({ id: 'hits', o: by('Jugador').id, p: { other: by('Meta').id } });
    expect(reach.acts.map((a) => a.id)).toEqual(['addVar', 'destroy', 'log']);
    expect(reach.acts[2].p.text).toBe('¡Llegaste a la Meta!');
    expect(reach.subs[0].conds[0]).toMatchObject({ id: 'cmpVar', p: { var: p.vars[0].id, op: 5, value: '1' } });
    expect(reach.subs[0].acts[0]).toMatchObject({ id: 'setText', o: by('Marcador').id, p: { text: '¡Ganaste! Puntos: {score}' } });
  });
});

describe('serialisation', () => {
  it('never writes members that begin with _, at any depth', () => {
    const p = createStarterProject('x') as Project & Record<string, unknown>;
    p._guest = true;
    p._autoConv = 2;
    p.layouts[0].objects[0]._ps = { cache: 1 };
    p.sheets[0].events[0]._t = 5;
    for (const text of [serialise(p), serialisePretty(p)]) {
      expect(text).not.toMatch(/"_/);
      expect(JSON.parse(text).layouts[0].objects[0].name).toBe('Jugador');
    }
    expect(serialisePretty(p)).toContain('\n  "pid"');
  });

  it('refuses a document nested too deep for the JavaScript engine with the nesting sentence', () => {
    const p = createStarterProject('x') as Project & Record<string, unknown>;
    let node: Record<string, unknown> = {};
    p.layouts[0].objects[0].deep = node;
    for (let i = 0; i < 100_000; i++) node = node.a = {};
    for (const write of [serialise, serialisePretty]) {
      let caught: unknown;
      try {
        write(p);
      } catch (e) {
        caught = e;
      }
      expect(caught).toBeInstanceOf(DocumentTooDeepError);
      expect(translateError(caught, 'No se pudo guardar').t).toBe(`No se pudo guardar. ${TOO_DEEP_DOCUMENT}`);
    }
    expect(TOO_DEEP_DOCUMENT).toMatch(/estructura anidada muy profunda/);
  });

  it.each([
    ['Mi juego: versión 2!', 'Mi_juego_versión_2_.vrn'],
    ['a--b__c', 'a--b__c.vrn'],
    ['', 'proyecto.vrn'],
    ['///', '_.vrn'],
  ])('exports %j as %j', (name, file) => {
    expect(exportFileName(name)).toBe(file);
  });
});

describe('opening', () => {
  it('normalises, remembers a different store key and drops the file binding', () => {
    const raw = JSON.parse(serialise(createEmptyProject('x')));
    raw.vlFile = { path: '/x.vrn' };
    const p = prepareForOpen(raw, 'otra-clave');
    expect(p._key).toBe('otra-clave');
    expect('vlFile' in p).toBe(false);
    expect(prepareForOpen(JSON.parse(serialise(p)), p.pid)._key).toBeUndefined();
  });
});

describe('undo history', () => {
  it('undoes and redoes, keeping cameras and the store key', () => {
    const h = new UndoHistory();
    let doc = createEmptyProject('a');
    h.record(doc);
    doc.name = 'b';
    doc.layouts[0].cam = { x: 1, y: 2, z: 3 };
    doc._key = 'k';
    (doc as Record<string, unknown>)._guest = true;
    const undone = h.undo(doc);
    if (!('doc' in undone)) throw new Error(undone.message);
    expect(undone.doc.name).toBe('a');
    expect((undone.doc as Record<string, unknown>)._guest).toBe(true);
    expect(undone.doc.layouts[0].cam).toEqual({ x: 1, y: 2, z: 3 });
    expect(undone.doc._key).toBe('k');
    doc = undone.doc;
    const redone = h.redo(doc);
    if (!('doc' in redone)) throw new Error(redone.message);
    expect(redone.doc.name).toBe('b');
    expect(h.redo(redone.doc)).toEqual({ message: 'Nada que rehacer' });
  });

  it('says when there is nothing to undo, skips equal snapshots and clears redo on a change', () => {
    const h = new UndoHistory();
    const doc = createEmptyProject('a');
    expect(h.undo(doc)).toEqual({ message: 'Nada que deshacer' });
    h.record(doc);
    h.record(doc);
    expect(h.undoCount).toBe(1);
    h.undo(doc);
    expect(h.redoCount).toBe(1);
    h.record(doc);
    expect(h.redoCount).toBe(0);
  });

  it('keeps at most 40 snapshots', () => {
    const h = new UndoHistory();
    const doc = createEmptyProject('a');
    for (let i = 0; i < 45; i++) {
      doc.name = `v${i}`;
      h.record(doc);
    }
    expect(h.undoCount).toBe(40);
    let last: unknown;
    for (let i = 0; i < 40; i++) last = h.undo(doc);
    expect((last as { doc: Project }).doc.name).toBe('v5');
  });

  it('drops old snapshots beyond 60,000,000 characters but always keeps one', () => {
    const h = new UndoHistory();
    const doc = createEmptyProject('a') as Project & { blob?: string };
    doc.blob = 'x'.repeat(25_000_000);
    h.record(doc);
    doc.name = 'b';
    h.record(doc);
    expect(h.undoCount).toBe(2);
    doc.name = 'c';
    h.record(doc);
    expect(h.undoCount).toBe(2);
    doc.blob = 'y'.repeat(70_000_000);
    h.record(doc);
    expect(h.undoCount).toBe(1);
  });
});

describe('deleting objects and families', () => {
  function fixture() {
    const p = normalise({
      layouts: [
        {
          id: 1,
          layers: [{ id: 2 }],
          objects: [
            { id: 10, name: 'Enemigo', fam: 50 },
            { id: 11, name: 'Enemigo', tp: 10 },
            { id: 12, name: 'Enemigo', tp: 10 },
            { id: 20, name: 'Bala', fam: 50 },
          ],
        },
      ],
      fams: [{ id: 50, name: 'Cosas' }],
      sheets: [
        {
          id: 3,
          events: [
            {
              conds: [
                { id: 'hits', o: 20, p: { other: 10 } },
                { id: 'tick', p: {}, or: [{ id: 'keyDown', p: {} }, { id: 'hover', o: 20, p: {} }] },
              ],
              acts: [{ id: 'destroy', o: 10, p: {} }, { id: 'moveToObj', o: 20, p: { ref: 50 } }],
              subs: [{ conds: [], acts: [{ id: 'spawn', p: { what: 20 } }, { id: 'psBurstAt', p: { em: 20 } }] }],
            },
          ],
        },
      ],
    });
    return p;
  }

  it('hands a representative over to its first instance and moves the references', () => {
    const p = fixture();
    const result = deleteObject(p, p.layouts[0], 10);
    expect(result).toEqual({ removed: 0 });
    const objs = p.layouts[0].objects as DocObject[];
    expect(objs.map((o) => [o.id, o.tp])).toEqual([
      [11, undefined],
      [12, 11],
      [20, undefined],
    ]);
    const ev = p.sheets[0].events[0];
    expect(ev.conds[0].p.other).toBe(11);
    expect(ev.acts[0].o).toBe(11);
  });

  it('removes every condition and action that used a deleted type', () => {
    const p = fixture();
    const result = deleteObject(p, p.layouts[0], 20);
    expect(result).toEqual({ removed: 5, message: 'Se eliminaron 5 condición(es)/acción(es) que usaban el elemento borrado' });
    const ev = p.sheets[0].events[0];
    expect(ev.conds.map((c) => c.id)).toEqual(['tick']);
    expect(ev.conds[0].or!.map((c) => c.id)).toEqual(['keyDown']);
    expect(ev.acts.map((a) => a.id)).toEqual(['destroy']);
    expect(ev.subs[0].acts).toEqual([]);
  });

  it('deleting an instance touches no reference', () => {
    const p = fixture();
    expect(deleteObject(p, p.layouts[0], 12)).toEqual({ removed: 0 });
    expect(p.layouts[0].objects).toHaveLength(3);
  });

  it('deletes a family, its links and its references', () => {
    const p = fixture();
    expect(deleteFamily(p, 50).removed).toBe(1);
    expect(p.fams).toEqual([]);
    expect(p.layouts[0].objects.some((o) => 'fam' in o)).toBe(false);
  });
});

describe('error translator', () => {
  const err = (message: string, name = 'Error') => Object.assign(new Error(message), { name });
  it.each([
    [err("Failed to execute 'setItem': QuotaExceededError"), 'No hay espacio suficiente en este equipo para guardar. Libera espacio o guarda el proyecto como archivo.'],
    [err('Unexpected token } in JSON at position 5', 'SyntaxError'), 'El archivo está dañado o no es un proyecto de VORAN. Prueba con una copia de seguridad.'],
    [err('Maximum call stack size exceeded', 'RangeError'), 'Algo se repite sin fin (un evento que se llama a sí mismo). Revisa los eventos que se activan unos a otros.'],
    [err("Cannot read properties of undefined (reading 'x')", 'TypeError'), 'Algo intentó usar un dato que no existe («x»). Suele pasar cuando un objeto, capa o variable fue borrado y un evento todavía lo usa.'],
    [err("Cannot read property 'layers' of null", 'TypeError'), 'Algo intentó usar un dato que no existe («layers»). Suele pasar cuando un objeto, capa o variable fue borrado y un evento todavía lo usa.'],
    [err('Cannot read properties of null', 'TypeError'), 'Algo intentó usar un dato que no existe. Suele pasar cuando un objeto, capa o variable fue borrado y un evento todavía lo usa.'],
    [err('foo is not defined', 'ReferenceError'), 'Se usó «foo» pero no existe. Revisa que el nombre esté bien escrito.'],
    [err('w.run is not a function', 'TypeError'), 'Se intentó ejecutar «w.run» pero no es una acción válida.'],
    [err('Failed to fetch', 'TypeError'), 'No se pudo conectar. Revisa tu conexión a internet o que el servidor esté encendido.'],
    [err('', 'NotAllowedError'), 'Falta un permiso. Acepta la ventana de permiso del navegador o del sistema y vuelve a intentarlo.'],
    [err('ENOENT: no such file'), 'No se encontró el archivo. Puede que lo hayan movido, renombrado o borrado.'],
    [err('The operation is insecure.', 'SecurityError'), 'El navegador bloqueó esta acción por seguridad.'],
    [err('The source image could not be decoded.', 'EncodingError'), 'El archivo parece estar dañado o no es del tipo esperado.'],
    [err('Invalid string length', 'RangeError'), 'Se acabó la memoria. Cierra otras pestañas o reduce el tamaño de imágenes y mapas.'],
    [err('The user aborted a request.', 'AbortError'), 'La acción se canceló.'],
    [err('Request timed out'), 'Tardó demasiado en responder. Inténtalo de nuevo.'],
    [err('something odd'), 'Ocurrió un problema inesperado.'],
  ])('%s', (e, t) => {
    expect(translateError(e).t).toBe(t);
  });

  it('shows uncaught errors at most once every 20 seconds', () => {
    const r = new UncaughtReporter();
    expect(r.report(err('x is not defined'), 1000)).toBe(
      '⚠ Se usó «x» pero no existe. Revisa que el nombre esté bien escrito. Tu trabajo sigue ahí; si se repite, guarda y reinicia el editor.',
    );
    expect(r.report(err('otro'), 20_999)).toBeNull();
    expect(r.report(err('otro'), 21_000)).toMatch(/^⚠ Ocurrió un problema inesperado\./);
  });

  it('applies the first matching rule, checking the message before the name', () => {
    expect(translateError(err('no space left on device', 'AbortError')).t).toMatch(/^No hay espacio/);
  });

  it('builds t, d and full with and without context', () => {
    expect(translateError(err(' boom '), 'No se pudo abrir el proyecto')).toEqual({
      t: 'No se pudo abrir el proyecto. Ocurrió un problema inesperado.',
      d: 'boom',
      full: 'No se pudo abrir el proyecto. Ocurrió un problema inesperado.\n\n(Detalle técnico: boom)',
    });
    expect(translateError(undefined)).toEqual({ t: 'Ocurrió un problema inesperado.', d: '', full: 'Ocurrió un problema inesperado.' });
    expect(translateError('el archivo no contiene layouts', 'No se pudo abrir el proyecto').d).toBe('el archivo no contiene layouts');
  });
});
