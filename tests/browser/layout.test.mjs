// The page on desktop windows and phones, in a window and in full screen:
// all 25 rows visible (row 1's and row 25's pixels checked on screenshots),
// the page not scrolling, and on a touch screen the touch keys beside or
// below the screen, never over it, in full screen too.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { decodePng } from './png.mjs';
import { openGame, startSite, waitForKeyWait } from './support.mjs';

// Row 1 in light red full blocks, row 25 in light green, the rest blank.
const RED = [0xff, 0x55, 0x55];
const GREEN = [0x55, 0xff, 0x55];
function rowsFrame() {
  const cells = new Array(4000).fill(0);
  for (let at = 0; at < 2000; ++at) [cells[2 * at], cells[2 * at + 1]] = [32, 0x07];
  for (let column = 0; column < 80; ++column) {
    [cells[2 * column], cells[2 * column + 1]] = [219, 0x0c];
    [cells[2 * (24 * 80 + column)], cells[2 * (24 * 80 + column) + 1]] = [219, 0x0a];
  }
  return cells;
}

let site;
before(async () => { site = await startSite(); });
after(async () => { await site.done(); });

const rect = (page, id) => page.evaluate(`(() => {
  const r = document.getElementById('${id}').getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height, right: r.right, bottom: r.bottom };
})()`);
const overlap = (a, b) => a.x < b.right && b.x < a.right && a.y < b.bottom && b.y < a.bottom;

// [what, width, height, a phone (touch, 3 device pixels a CSS pixel)]
const viewports = [
  ['a 1920 x 1080 screen', 1920, 1080, false],
  ['a 1366 x 768 laptop', 1366, 768, false],
  ['a phone upright', 390, 844, true],
  ['a phone held sideways', 844, 390, true],
];

for (const [what, width, height, phone] of viewports) {
  for (const fullScreen of [false, true]) {
    test(`${what}${fullScreen ? ', full screen' : ''}: all 25 rows${phone ? ' and the touch keys' : ''}`, async () => {
      const page = await site.browser.newPage({ width, height });
      if (phone) {
        await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 3, mobile: true });
        await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
      }
      await openGame(site, { program: 'kavelmir', random: 0x123456, page });
      await waitForKeyWait(page);
      await page.evaluate(`kavelmirPage.show(new Uint8Array(${JSON.stringify(rowsFrame())}), 25, 80, false), true`);
      if (fullScreen) {
        const { result } = await page.send('Runtime.evaluate', { userGesture: true, awaitPromise: true,
          expression: "document.getElementById('full-screen').click(), new Promise((done) => setTimeout(done, 300))" +
            '.then(() => document.fullscreenElement?.id ?? null)' });
        assert.equal(result.value, 'game', 'the game in full screen');
      }
      const screen = await rect(page, 'screen');
      assert.ok(screen.x >= 0 && screen.y >= 0 && screen.right <= width && screen.bottom <= height,
        `the screen in the view: ${JSON.stringify(screen)}`);
      assert.ok(screen.width >= Math.min(width, 640) * 0.95 || screen.height >= (height - 200) * 0.9,
        `as large as the room allows: ${JSON.stringify(screen)}`);
      assert.equal(await page.evaluate('document.scrollingElement.scrollHeight <= innerHeight'), true, 'no scrolling');
      const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
      const image = decodePng(Buffer.from(data, 'base64'));
      const ratio = image.width / width;
      const at = (column, row) => image.rgb(Math.floor((screen.x + (column - 0.5) * screen.width / 80) * ratio),
        Math.floor((screen.y + (row - 0.5) * screen.height / 25) * ratio));
      for (const column of [1, 40, 80]) {
        assert.deepEqual(at(column, 1), RED, `row 1, column ${column}`);
        assert.deepEqual(at(column, 25), GREEN, `row 25, column ${column}`);
      }
      if (phone) {
        const keys = await rect(page, 'touch-keys');
        assert.ok(keys.width > 0 && keys.height > 0, 'the touch keys are shown');
        assert.ok(keys.x >= 0 && keys.y >= 0 && keys.right <= width + 0.5 && keys.bottom <= height + 0.5,
          `the touch keys in the view: ${JSON.stringify(keys)}`);
        assert.ok(!overlap(keys, screen), 'never over the screen');
        const upright = height > width;
        assert.equal(await page.evaluate("getComputedStyle(document.getElementById('turn-hint')).display !== 'none'"),
          upright, 'turning the phone suggested upright');
      }
      await page.close();
    });
  }
}
