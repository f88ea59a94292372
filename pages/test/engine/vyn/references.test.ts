import { describe, expect, it } from 'vitest';
import { evaluateText, type Sol, type VynContext } from '../../../src/engine/vyn';
import { ctxOf, testWorld } from './world';

const ev = (src: string, c: VynContext = ctxOf()) => evaluateText(src, c);
const fails = (src: string, c: VynContext = ctxOf()) => {
  try {
    evaluateText(src, c);
  } catch (e) {
    return (e as Error).message;
  }
  return 'no error';
};

describe('object references', () => {
  it.each([
    ['Jugador.X', 100],
    ['jugador.x', 100],
    ['Jugador.Left', 80],
    ['Jugador.BBoxRight', 120],
    ['Jugador.Top', 170],
    ['Jugador.Bottom', 230],
    ['Jugador.Width + Jugador.H', 100],
    ['Jugador.Angle', 30],
    ['Jugador.Opacity', 100],
    ['Jugador.Value', 0],
    ['Jugador.Max', 100],
    ['Jugador.Text', 'hola'],
    ['Enemigo.Text', ''],
    ['Jugador.Name & Jugador.ObjectName', 'JugadorJugador'],
    ['Jugador.UID', 1],
    ['Jugador.IID', 0],
    ['Enemigo(2).IID', 2],
    ['Jugador.LayerName', 'Juego'],
    ['Jugador.LayerIndex', 0],
    ['Jugador.VelX + Jugador.VY', 7],
    ['Enemigo.VelX', 0],
    ['Jugador.vidas', 3],
    ['Jugador.VIDAS', 3],
    ['Jugador.nombre', 'Ana'],
    ['Jugador.vivo', 1],
    ['Enemigo.Count', 3],
    ['Enemigo.PickedCount', 3],
    ['Malos.Count', 2],
    ['Enemigo.X', 10],
    ['Enemigo(1).X', 20],
    ['Enemigo(2.9).X', 30],
    ['Enemigo(-1).X', 30],
    ['Enemigo(-3).X', 10],
    ['Mouse.X', 123],
    ['mouse.x', 123],
    ['Pad2.connected', 1],
    ['Camera.X + Camera.Y', 1500],
    ['CajaSenal.DuenoX', 0],
  ])('%s → %j', (src, expected) => {
    expect(ev(src)).toEqual(expected);
  });

  it.each([
    ['Nadie.X', 'objeto inexistente: Nadie'],
    ['Jugador.Peso', 'Jugador no tiene la propiedad o variable «Peso»'],
    ['Enemigo(5).X', 'no existe la instancia Enemigo(5)'],
    ['Enemigo(-4).X', 'no existe la instancia Enemigo(-4)'],
    ['Self.X', 'Self necesita un objeto'],
    ['Mouse.Z', 'Mouse no tiene la propiedad o variable «Z»'],
    ['Jugador.Bullet.Speed', 'Jugador no tiene el comportamiento «Bullet»'],
    ['Jugador.Platform.Nada', 'el comportamiento «Platform» no tiene «Nada»'],
    ['Jugador.A.B.C', 'Jugador no tiene la propiedad o variable «A.B.C»'],
  ])('%s fails with %j', (src, message) => {
    expect(fails(src)).toBe(message);
  });

  it('reads the picked list of the SOL, counting from the end with a negative index', () => {
    const W = testWorld();
    const [, e1, e2, e3] = W.instances;
    const sol: Sol = new Map([['t2', [e3, e1]]]);
    const c = ctxOf(W, { sol });
    expect(ev('Enemigo.X', c)).toBe(30);
    expect(ev('Enemigo(-1).X', c)).toBe(10);
    expect(ev('Enemigo.PickedCount', c)).toBe(2);
    expect(ev('Enemigo.Count', c)).toBe(3);
    expect(fails('Enemigo(2).X', c)).toBe('no existe la instancia Enemigo(2)');
    e3.dead = true;
    e1.dead = true;
    expect(fails('Enemigo.X', c)).toBe('no hay instancias seleccionadas de Enemigo');
    expect(ev('Enemigo.X', ctxOf(W))).toBe(20);
    void e2;
  });

  it('reads Self from the context, in any case', () => {
    const W = testWorld();
    const c = ctxOf(W, { self: W.instances[2] });
    expect(ev('Self.X + self.x', c)).toBe(40);
  });

  it('lets an object type shadow a system object of the same name', () => {
    const W = testWorld();
    W.typesByName.set('Mouse', { key: 't1', name: 'Mouse' });
    expect(ev('Mouse.X', ctxOf(W))).toBe(100);
  });
});

describe('behaviour values', () => {
  it.each([
    ['Jugador.Platform.VectorX', 3],
    ['Jugador.platform.vectory', 4],
    ['Jugador.Platform.Speed', 5],
    ['Jugador.Platform.MaxSpeed', 330],
    ['Jugador.Platform.JumpStrength', 650],
    ['Jugador.Platform.Enabled', 1],
    ['Jugador.Platform.OnFloor', 1],
    ['Jugador.Platform.IsOnFloor', 1],
    ['Jugador.Platform.Gravity', 1500],
    ['Jugador.EightDirection.Enabled', 0],
    ['Jugador.eightdirection.MaxSpeed', 200],
    ['Jugador.Eight.OnFloor', 0],
  ])('%s → %j', (src, expected) => {
    expect(ev(src)).toEqual(expected);
  });
});

describe('variables and user functions', () => {
  it('finds a global by exact name first, then in any case', () => {
    const W = testWorld();
    W.globals.set('nombre', 'minúscula');
    expect(ev('Nombre', ctxOf(W))).toBe('Zoe');
    expect(ev('NOMBRE', ctxOf(W))).toBe('Zoe');
    expect(ev('score * 2 + activo', ctxOf(W))).toBe(15);
    expect(fails('puntos')).toBe('variable o expresión desconocida: puntos');
  });

  it('reads function parameters before globals and uses object parameters as types', () => {
    const W = testWorld();
    W.frame = {
      name: 'daño',
      params: [
        { name: 'Score', kind: 'value', value: 'param' },
        { name: 'Objetivo', kind: 'obj', key: 't2' },
      ],
    };
    const e3 = W.instances[3];
    const c = ctxOf(W, { sol: new Map([['t2', [e3]]]) });
    expect(ev('score', c)).toBe('param');
    expect(ev('objetivo.X', c)).toBe(30);
    expect(ev('Objetivo.Count', c)).toBe(1);
  });

  it('calls built-ins before user functions and reports unknown ones on the name', () => {
    const calls: unknown[] = [];
    const W = testWorld({
      callFunction: (name, args) => {
        calls.push([name, args]);
        return name === 'doble' ? Number(args[0]) * 2 : undefined;
      },
    });
    expect(ev('Doble(1 + 2)', ctxOf(W))).toBe(6);
    expect(ev('abs(-2)', ctxOf(W))).toBe(2);
    expect(calls).toEqual([['doble', [3]]]);
    try {
      ev('1 + nada(1)', ctxOf(W));
      expect.unreachable();
    } catch (e) {
      expect((e as Error).message).toBe('La función «nada» no existe o su event sheet no está incluida en esta hoja');
      expect((e as { at: unknown }).at).toEqual([4, 8]);
    }
  });

  it('turns runaway recursion through user functions into a VYN error', () => {
    const W = testWorld();
    W.callFunction = (_name, _args, c) => evaluateText('otra()', c);
    expect(fails('otra()', ctxOf(W))).toMatch(/La expresión se repite sin fin/);
  });
});

describe('arrays and dictionaries', () => {
  it.each([
    ['Tabla.Width', 3],
    ['tabla.height', 2],
    ['Tabla.Count', 6],
    ['Tabla.Sum', 19],
    ['Tabla.Min', 1],
    ['Tabla.Max', 6],
    ['Tabla.At(1)', 'dos'],
    ['Tabla.At(1.9, 1.2)', 5],
    ['Tabla.At(3)', 0],
    ['Tabla.At(-1, 0)', 0],
    ['Tabla.At(0, 2)', 0],
    ['Tabla.IndexOf("4")', 3],
    ['Tabla.IndexOf(9)', -1],
    ['Tabla.Contains("dos")', 1],
    ['Tabla.Join()', '1, dos, 3, 4, 5, 6'],
    ['Tabla.Join("-")', '1-dos-3-4-5-6'],
    ['Inventario.Count', 2],
    ['Inventario.Get("espada")', 1],
    ['Inventario.Get("arco")', 0],
    ['Inventario.GetOr("arco", "nada")', 'nada'],
    ['Inventario.Has("escudo")', 1],
    ['Inventario.KeyAt(1.5)', 'escudo'],
    ['Inventario.ValueAt(1)', 'roto'],
    ['Inventario.KeyAt(2)', ''],
    ['Inventario.ValueAt(-1)', 0],
    ['Inventario.Keys()', 'espada, escudo'],
    ['Inventario.Keys("|")', 'espada|escudo'],
  ])('%s → %j', (src, expected) => {
    expect(ev(src)).toEqual(expected);
  });

  it.each([
    [
      'Tabla.Largo',
      '«Tabla» es un array y no tiene «Largo». Opciones: Width, Height, Count, Sum, Min, Max, CurX, CurY, CurValue, At(), IndexOf(), Contains(), Join()',
    ],
    [
      'Inventario.Largo',
      '«Inventario» es un diccionario y no tiene «Largo». Opciones: Count, CurKey, CurValue, Get(), GetOr(), Has(), KeyAt(), ValueAt(), Keys()',
    ],
    ['Tabla.Push(1)', '«Tabla» no tiene el método «Push». Opciones: At(), IndexOf(), Contains(), Join()'],
    ['Tabla.At()', '«At» recibe 1 o 2 valor(es) y le diste 0. Uso: Tabla.At(x, y)'],
    ['Inventario.GetOr(1)', '«GetOr» recibe 2 valor(es) y le diste 1. Uso: Inventario.GetOr(clave, defecto)'],
    ['Tabla.CurX', '«CurX» solo existe dentro de «Para cada elemento de Tabla»'],
    ['Inventario.CurKey', '«CurKey» solo existe dentro de «Para cada elemento de Inventario»'],
    ['Jugador.Mover(1)', '«Jugador.Mover(…)» no existe: solo los arrays y diccionarios tienen métodos con paréntesis'],
    ['Tabla.At.X(1)', '«Tabla.At.X(…)» no existe: solo los arrays y diccionarios tienen métodos con paréntesis'],
  ])('%s fails with its message', (src, message) => {
    expect(fails(src)).toBe(message);
  });

  it('reads the current element inside a for-each-element loop', () => {
    const W = testWorld();
    const arr = W.data.get('tabla')!;
    const dict = W.data.get('inventario')!;
    if (arr.kind !== 'array' || dict.kind !== 'dict') throw new Error('fixture');
    arr.cur = 4;
    dict.cur = 'escudo';
    expect(ev('Tabla.CurX & "," & Tabla.CurY & "=" & Tabla.CurValue', ctxOf(W))).toBe('1,1=5');
    expect(ev('Inventario.CurKey & Inventario.CurValue', ctxOf(W))).toBe('escudoroto');
  });
});
