// Starting games from the editor: which layout a play resolves to, what F5/F6 replay, the ▾ menu,
// the game-window request and its failures, the exported file's name, the debug mode's figures and
// the images a layout waits for.
import { describe, expect, it } from 'vitest';
import { createStarterProject, type Layout, type Project } from '../../../src/engine/doc';
import { choiceOf, playMenuItems, playRequest, replayRequest, resolveLayout, wantsGameWindow, type PlayFrom } from '../../../src/engine/editor/play/choice';
import { DebugState, readChoices, readGlobal, topCounts } from '../../../src/engine/editor/play/debug/model';
import { exportedMessage, gameFileName } from '../../../src/engine/editor/play/export_name';
import { requestGameWindow, windowFailed } from '../../../src/engine/editor/play/game_window';
import { layoutImages } from '../../../src/engine/player/layout_images';
import type { FetchInit } from '../../../src/engine/bridge';

function twoLayouts(): Project {
  const p = createStarterProject('Demo');
  p.layouts.push({ ...structuredClone(p.layouts[0]), id: 900, name: 'Nivel 2', sheet: null });
  return p;
}

describe('play start point', () => {
  const p = twoLayouts();
  const first = p.layouts[0].id;
  const second = p.layouts[1];
  it.each<[string, PlayFrom, Layout | null, number]>([
    ['from the start', { kind: 'start' }, second, first],
    ['the open layout', { kind: 'cur' }, second, 900],
    ['no layout open', { kind: 'cur' }, null, first],
    ['a given layout', { kind: 'id', id: 900 }, null, 900],
    ['a deleted layout falls back to the first', { kind: 'id', id: 4242 }, null, first],
  ])('%s', (_name, from, open, expected) => {
    expect(resolveLayout(p, from, open)).toBe(expected);
  });

  it('remembers "from the start" as such and anything else as the resolved layout', () => {
    expect(choiceOf(playRequest({ kind: 'start' }), first)).toEqual({ mode: 'start', lid: first, dbg: false, here: false });
    expect(choiceOf(playRequest({ kind: 'cur' }, { here: true }), 900)).toEqual({ mode: 'id', lid: 900, dbg: false, here: true });
    expect(choiceOf(playRequest({ kind: 'id', id: 900 }, { debug: true }), 900)).toEqual({ mode: 'id', lid: 900, dbg: true, here: false });
  });

  it('F5 replays the last choice, F6 debugs its start point inside the editor window', () => {
    const cases: [string, ReturnType<typeof choiceOf> | null, 'replay' | 'debug', ReturnType<typeof playRequest>][] = [
      ['F5 before any play', null, 'replay', playRequest({ kind: 'start' })],
      ['F6 before any play', null, 'debug', playRequest({ kind: 'start' }, { debug: true, here: true })],
      ['F5 after "same window" on a layout', { mode: 'id', lid: 900, dbg: false, here: true }, 'replay', playRequest({ kind: 'id', id: 900 }, { here: true })],
      ['F5 after a debug run', { mode: 'start', lid: 1, dbg: true, here: false }, 'replay', playRequest({ kind: 'start' }, { debug: true })],
      ['F6 after a game-window play', { mode: 'id', lid: 900, dbg: false, here: false }, 'debug', playRequest({ kind: 'id', id: 900 }, { debug: true, here: true })],
    ];
    for (const [name, last, kind, expected] of cases) expect(replayRequest(last, kind), name).toEqual(expected);
  });

  it('asks for a game window only inside the launcher, for ordinary plays', () => {
    expect(wantsGameWindow(playRequest({ kind: 'start' }), true)).toBe(true);
    expect(wantsGameWindow(playRequest({ kind: 'start' }), false)).toBe(false);
    expect(wantsGameWindow(playRequest({ kind: 'start' }, { debug: true }), true)).toBe(false);
    expect(wantsGameWindow(playRequest({ kind: 'start' }, { here: true }), true)).toBe(false);
  });
});

describe('the ▾ play menu', () => {
  it('names the open layout, adds the same-window entries in the launcher and one entry per layout', () => {
    const p = twoLayouts();
    const labels = (open: Layout | null, launcher: boolean) => playMenuItems(p, open, launcher).map((i) => i.label);
    expect(labels(p.layouts[1], true)).toEqual([
      'Jugar desde el inicio', 'Jugar este layout «Nivel 2»', 'Jugar en esta misma ventana', 'Jugar este layout en esta misma ventana',
      'Depurar desde el inicio', 'Depurar este layout «Nivel 2»', `Jugar desde «${p.layouts[0].name}»`, 'Jugar desde «Nivel 2»',
    ]);
    const one = createStarterProject('Uno');
    expect(playMenuItems(one, null, false).map((i) => i.label)).toEqual(['Jugar desde el inicio', 'Jugar este layout', 'Depurar desde el inicio', 'Depurar este layout']);
    const same = playMenuItems(p, null, true).find((i) => i.label === 'Jugar este layout en esta misma ventana');
    expect(same?.req).toEqual(playRequest({ kind: 'cur' }, { here: true }));
  });
});

describe('game window request', () => {
  const transport = (status: number, body = '', fail = false) => {
    const sent: { url: string; init?: FetchInit }[] = [];
    return {
      sent,
      t: {
        session: { vl: 1 as const, tok: 'tok-1' },
        fetch: async (url: string, init?: FetchInit) => {
          sent.push({ url, init });
          if (fail) throw new TypeError('Failed to fetch');
          return { ok: status >= 200 && status < 300, status, text: async () => body };
        },
      },
    };
  };

  it('posts the page with the token, the game size and the encoded title', async () => {
    const { t, sent } = transport(200, '{"ok":true}');
    await requestGameWindow(t, '<html>juego</html>', 'Mi «juego» ñ');
    expect(sent).toEqual([{
      url: '/__vl/play',
      init: {
        method: 'POST',
        body: '<html>juego</html>',
        headers: { 'x-vl': 'tok-1', 'content-type': 'text/html', 'x-vl-w': '1920', 'x-vl-h': '1080', 'x-vl-title': encodeURIComponent('Mi «juego» ñ — VORAN') },
      },
    }]);
    await requestGameWindow(t, 'x', '  ');
    expect(decodeURIComponent(sent[1].init?.headers?.['x-vl-title'] ?? '')).toBe('Juego — VORAN');
  });

  it.each([
    ['a refusal without text', 413, '', 'HTTP 413'],
    ['the launcher\'s own sentence', 500, 'No se pudo crear la ventana\n', 'No se pudo crear la ventana'],
  ])('fails with %s', async (_name, status, body, message) => {
    await expect(requestGameWindow(transport(status, body).t, 'x', 'J')).rejects.toThrow(message);
    expect(windowFailed(message)).toBe(`⚠ No se pudo abrir la ventana del juego (${message}). Se juega aquí.`);
  });

  it('fails when the request never reaches the launcher', async () => {
    await expect(requestGameWindow(transport(0, '', true).t, 'x', 'J')).rejects.toThrow('Failed to fetch');
  });
});

describe('exported game file', () => {
  it.each([
    ['Mi juego', 'Mi_juego.html'],
    ['Año 2: ¡la venganza!', 'Año_2_la_venganza_.html'],
    ['nivel-1_final', 'nivel-1_final.html'],
    ['../../etc/passwd', '_etc_passwd.html'],
    ['<script>', '_script_.html'],
    ['???', 'juego.html'],
    ['', 'juego.html'],
  ])('%s → %s', (title, file) => {
    expect(gameFileName(title)).toBe(file);
  });

  it('reports the size in KB', () => {
    expect(exportedMessage(40_701)).toBe('Juego exportado (40 KB)');
    expect(exportedMessage(1_536)).toBe('Juego exportado (2 KB)');
  });
});

describe('debug mode', () => {
  it('pauses, steps one frame at a time (pausing first) and forgets everything on reset', () => {
    const d = new DebugState();
    expect([d.paused, d.takeStep()]).toEqual([false, false]);
    d.step();
    d.step();
    expect(d.paused).toBe(true);
    expect([d.takeStep(), d.takeStep(), d.takeStep()]).toEqual([true, true, false]);
    d.togglePause();
    expect(d.paused).toBe(false);
    d.speed = 0.25;
    d.noteFrame(16, 1, 2);
    d.reset();
    expect([d.paused, d.speed === 0.25, d.stats().intervals]).toEqual([false, true, []]);
  });

  it('measures FPS over the last 60 frames, the worst frame and running averages', () => {
    const d = new DebugState();
    for (let i = 0; i < 100; i++) d.noteFrame(i === 10 ? 100 : 20, 2, 4);
    for (let i = 0; i < 60; i++) d.noteFrame(i === 30 ? 40 : 16, 2, 4);
    const st = d.stats();
    expect(st.intervals).toHaveLength(120);
    expect(st.worst).toBe(40); // the 100 ms frame is older than the last 60
    expect(st.fps).toBe(Math.round(60_000 / (59 * 16 + 40)));
    expect(st.logic).toBeCloseTo(2);
    expect(st.draw).toBeCloseTo(4);
  });

  it('lists the most numerous objects and reads edited globals by their look', () => {
    const names = [...Array(5).fill('Bala'), ...Array(3).fill('Enemigo'), 'Jugador', ...Array.from({ length: 20 }, (_, i) => `O${i}`)];
    const top = topCounts(names);
    expect(top).toHaveLength(14);
    expect(top.slice(0, 3)).toEqual([['Bala', 5], ['Enemigo', 3], ['Jugador', 1]]);
    expect([readGlobal('12.5'), readGlobal(' -3 '), readGlobal('true'), readGlobal('false'), readGlobal('hola'), readGlobal(''), readGlobal('1e400')])
      .toEqual([12.5, -3, true, false, 'hola', '', '1e400']);
  });

  it('reads the stored view choices, whatever is stored', () => {
    expect(readChoices('{"outlines":true,"overlay":false}')).toEqual({ outlines: true, overlay: false });
    for (const bad of [null, 'no json', 'null', '[1]', '{"outlines":"yes"}']) expect(readChoices(bad), String(bad)).toEqual({ outlines: false, overlay: false });
  });
});

describe('images a layout waits for', () => {
  it('takes the images of its objects, of the objects they look like and of its global objects, tile sets apart, never sprite-editor layers', () => {
    const p = twoLayouts();
    const img = (n: string) => `data:image/png;base64,${n}`;
    const [a, b] = p.layouts;
    const own = a.objects[0] as Record<string, unknown>;
    own.anims = [{ id: 1, name: 'a', fps: 5, loop: true, frames: [{ id: 2, d: img('own'), cels: [{ d: img('cel') }] }] }];
    const look = { ...structuredClone(b.objects[0]), id: 500, anims: [{ id: 3, name: 'b', fps: 5, loop: true, frames: [{ id: 4, d: img('look') }] }] };
    const global = { ...structuredClone(b.objects[0]), id: 501, p: { img: img('global') } };
    const other = { ...structuredClone(b.objects[0]), id: 502, p: { img: img('other') } };
    b.objects.push(look, global, other);
    a.objects.push({ ...structuredClone(a.objects[1]), id: 600, tp: 500 } as typeof a.objects[number]);
    a.gs = [501];
    a.objects.push({ ...structuredClone(a.objects[1]), id: 601, type: 'tilemap', tsImg: img('tiles') } as typeof a.objects[number]);
    const found = layoutImages(p, a.id);
    expect(found.images.sort()).toEqual([img('global'), img('look'), img('own')]);
    expect(found.tilesets).toEqual([img('tiles')]);
    expect(layoutImages(p, 4242)).toEqual({ images: [], tilesets: [] });
  });
});
