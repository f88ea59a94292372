// Touch input for phone-sized pages: fingers through the DevTools protocol and the screen point
// of a pixel in the open sprite editor.

/**
 * Touch input through the DevTools protocol, with several fingers at once. Each event carries its
 * own time stamp 20 ms after the previous one, so a busy machine cannot turn a tap into a slow
 * press.
 */
export async function fingers(page) {
  const cdp = await page.context().newCDPSession(page);
  let clock = Date.now() / 1000;
  const send = (type, points) => {
    clock += 0.02;
    return cdp.send('Input.dispatchTouchEvent', { type, timestamp: clock, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  };
  return {
    async stroke(points) {
      await send('touchStart', [points[0]]);
      for (const p of points.slice(1)) await send('touchMove', [p]);
      await send('touchEnd', []);
    },
    async tap(...points) {
      await send('touchStart', points);
      await send('touchEnd', []);
    },
  };
}

/** Screen position of a canvas pixel's centre in the open sprite editor. */
export async function pixelAt(page, x, y) {
  return page.evaluate(([x, y]) => {
    const canvas = document.querySelector('.sp-canvas');
    const r = canvas.getBoundingClientRect();
    const m = window.vSprite();
    // The editor fits the drawing in the middle of the stage at its starting zoom.
    const zoom = Math.max(1, Math.floor(Math.min(r.width / m.w, r.height / m.h) * 0.85));
    return [r.left + r.width / 2 + (x + 0.5 - m.w / 2) * zoom, r.top + r.height / 2 + (y + 0.5 - m.h / 2) * zoom];
  }, [x, y]);
}
