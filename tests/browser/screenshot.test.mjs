// What the player sees, checked on screenshots of the page at a few pixels
// of known cells: a glyph's shape in the font, the box characters, the
// palette's brown and its other colours, whole-pixel scaling; the
// screenshots are kept as artefacts of the test run.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { decodePng } from './png.mjs';
import { artefactDir, openGame, siteDir, startSite, waitForKeyWait } from './support.mjs';

const font = readFileSync(join(siteDir, 'pc8x16.font'));
const PALETTE = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xaa], [0x00, 0xaa, 0x00], [0x00, 0xaa, 0xaa],
  [0xaa, 0x00, 0x00], [0xaa, 0x00, 0xaa], [0xaa, 0x55, 0x00], [0xaa, 0xaa, 0xaa],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xff], [0x55, 0xff, 0x55], [0x55, 0xff, 0xff],
  [0xff, 0x55, 0x55], [0xff, 0x55, 0xff], [0xff, 0xff, 0x55], [0xff, 0xff, 0xff],
];

// A test frame: row 1 the sixteen colours as full blocks (219), row 2 an
// "A", a "g" and the box corner 201 in black on light grey, row 3 "A" in
// brown on blue.
function testFrame() {
  const cells = new Array(4000).fill(0);
  for (let at = 0; at < 2000; ++at) [cells[2 * at], cells[2 * at + 1]] = [32, 0x70];
  const put = (row, column, glyph, attribute) => {
    cells[2 * ((row - 1) * 80 + column - 1)] = glyph;
    cells[2 * ((row - 1) * 80 + column - 1) + 1] = attribute;
  };
  for (let colour = 0; colour < 16; ++colour) put(1, colour + 1, 219, colour);
  put(2, 1, 65, 0x70);
  put(2, 2, 103, 0x70);
  put(2, 3, 201, 0x70);
  put(3, 1, 65, 0x16);
  return cells;
}

let site;
before(async () => {
  site = await startSite();
  mkdirSync(artefactDir, { recursive: true });
});
after(async () => { await site.done(); });

async function shoot(width, height, name) {
  const page = await site.browser.newPage({ width, height });
  await openGame(site, { program: 'kavelmir', random: 0x123456, page });
  await waitForKeyWait(page);
  await page.evaluate(`kavelmirPage.show(new Uint8Array(${JSON.stringify(testFrame())}), 25, 80, false), true`);
  const box = await page.evaluate(`(() => {
    const r = document.getElementById('canvas-on').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width };
  })()`);
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  const file = Buffer.from(data, 'base64');
  writeFileSync(join(artefactDir, name), file);
  await page.close();
  return { image: decodePng(file), box };
}

// The colour of pixel (x, y) of a cell (row, column from 1) at `scale`.
const cellPixel = ({ image, box }, scale, row, column, x, y) => image.rgb(
  Math.round(box.x) + ((column - 1) * 8 + x) * scale + Math.floor(scale / 2),
  Math.round(box.y) + ((row - 1) * 16 + y) * scale + Math.floor(scale / 2));

for (const [width, height, scale] of [[800, 600, 1], [1400, 900, 2], [2000, 1300, 3]]) {
  test(`at ${width} x ${height} the screen is drawn ${scale} times, every pixel of a glyph sharp`, async () => {
    const shot = await shoot(width, height, `screen_${scale}x.png`);
    assert.equal(shot.box.width, 640 * scale, 'whole pixels');
    for (let colour = 0; colour < 16; ++colour) {
      assert.deepEqual(cellPixel(shot, scale, 1, colour + 1, 3, 8), PALETTE[colour], `colour ${colour}`);
    }
    for (const [column, glyph] of [[1, 65], [2, 103], [3, 201]]) {
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < 8; ++x) {
          const lit = (font[glyph * 16 + y] & (0x80 >> x)) !== 0;
          assert.deepEqual(cellPixel(shot, scale, 2, column, x, y), lit ? PALETTE[0] : PALETTE[7],
            `glyph ${glyph} at ${x},${y}`);
        }
      }
    }
    // The brown "A" on blue: its crossbar is lit, its inside is not.
    assert.deepEqual(cellPixel(shot, scale, 3, 1, 2, 7), PALETTE[6], 'brown');
    assert.deepEqual(cellPixel(shot, scale, 3, 1, 3, 9), PALETTE[1], 'blue');
  });
}

test('the font draws the double box lines of the game\'s boxes', () => {
  const rows = (glyph) => Array.from(font.subarray(glyph * 16, glyph * 16 + 16));
  assert.deepEqual(rows(205).filter((row) => row === 0xff).length, 2, 'two lines across');
  assert.ok(rows(186).every((row) => row === 0x36), 'two lines down');
  assert.notDeepEqual(rows(201), rows(218), 'a double corner is not the single one');
});

test('blinking text and the cursor blink without a timer, and nothing is animated while nothing blinks', async () => {
  const page = await openGame(site, { program: 'gravolta', random: 0x123456 });
  await waitForKeyWait(page);
  const show = (cells, row, column, visible) =>
    page.evaluate(`kavelmirPage.show(new Uint8Array(${JSON.stringify(cells)}), ${row}, ${column}, ${visible}), true`);
  const animations = () => page.evaluate('document.getAnimations().length');
  const still = testFrame();
  await show(still, 25, 80, false);
  assert.equal(await animations(), 0, 'nothing blinks');

  const blinking = testFrame();
  blinking[2 * 80] = 65;
  blinking[2 * 80 + 1] = 0x8f; // a blinking white "A" on black at row 2, column 1
  await show(blinking, 25, 80, false);
  assert.equal(await animations(), 1, 'the blinking phase');
  // In the second phase the blinking "A" is gone and the rest stays.
  const lit = await page.evaluate(`(() => {
    const count = (id, column) => {
      const data = document.getElementById(id).getContext('2d').getImageData((column - 1) * 8, 16, 8, 16).data;
      let white = 0;
      for (let at = 0; at < data.length; at += 4) white += data[at] === 255 && data[at + 1] === 255 ? 1 : 0;
      return white;
    };
    const dark = (id, column) => {
      const data = document.getElementById(id).getContext('2d').getImageData((column - 1) * 8, 16, 8, 16).data;
      let black = 0;
      for (let at = 0; at < data.length; at += 4) black += data[at] === 0 && data[at + 2] === 0 ? 1 : 0;
      return black;
    };
    return { on: count('canvas-on', 1), off: count('canvas-off', 1), steadyOn: dark('canvas-on', 2), steadyOff: dark('canvas-off', 2) };
  })()`);
  assert.ok(lit.on > 0, 'the glyph in the first phase');
  assert.equal(lit.off, 0, 'and not in the second');
  assert.ok(lit.steadyOff > 0 && lit.steadyOff === lit.steadyOn, 'a steady glyph in both');

  await show(still, 7, 12, true);
  assert.equal(await animations(), 1, 'the cursor blinks');
  const cursor = await page.evaluate(`(() => {
    const style = getComputedStyle(document.getElementById('cursor'));
    return { left: style.left, top: style.top, height: style.height, colour: style.backgroundColor };
  })()`);
  // The underline on scan lines 13 and 14 of row 7, column 12, in the cell's foreground (black).
  assert.deepEqual(cursor, { left: `${11 * 8}px`, top: `${6 * 16 + 13}px`, height: '2px', colour: 'rgb(0, 0, 0)' });
  await show(still, 7, 12, false);
  assert.equal(await animations(), 0, 'nothing blinks again');
  await page.close();
});
