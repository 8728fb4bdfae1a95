// What the player sees, checked on screenshots of the page at a few pixels
// of known cells: a glyph's shape in the font, the box characters, the
// palette's brown and its other colours, the scaling to the window, the
// blinking drawn by the page at its rates and nothing more while it waits; the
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
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  })()`);
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  const file = Buffer.from(data, 'base64');
  writeFileSync(join(artefactDir, name), file);
  await page.close();
  return { image: decodePng(file), box, scale: box.width / 640 };
}

// The colour at the middle of pixel (x, y) of a cell (row, column from 1).
const cellPixel = ({ image, box, scale }, row, column, x, y) => image.rgb(
  Math.floor(box.x + ((column - 1) * 8 + x + 0.5) * scale),
  Math.floor(box.y + ((row - 1) * 16 + y + 0.5) * scale));

// The screen's pixels whose colour is not one of the palette's.
function offPalette({ image, box }) {
  const known = new Set(PALETTE.map((rgb) => rgb.join()));
  const found = [];
  for (let y = Math.ceil(box.y); y < Math.floor(box.y + box.height); ++y) {
    for (let x = Math.ceil(box.x); x < Math.floor(box.x + box.width); ++x) {
      if (!known.has(image.rgb(x, y).join())) found.push(`${x},${y}`);
    }
  }
  return found;
}

// [window, the scale: a whole number, or 'fractional' between the bounds]
for (const [width, height, scale] of [[800, 600, [1, 2]], [1280, 800, [1, 2]], [1400, 1000, 2], [2000, 1400, 3],
  [390, 600, [0.5, 1]]]) {
  test(`at ${width} x ${height} the screen is as large as the window allows, every pixel in the palette`, async () => {
    const shot = await shoot(width, height, `screen_${width}x${height}.png`);
    if (Array.isArray(scale)) {
      assert.ok(shot.scale > scale[0] && shot.scale < scale[1], `scale ${shot.scale}`);
    } else {
      assert.equal(shot.box.width, 640 * scale, 'whole pixels');
    }
    assert.ok(Math.abs(shot.box.height / shot.box.width - 400 / 640) < 0.005, 'square pixels');
    assert.ok(shot.box.x >= 0 && shot.box.x + shot.box.width <= width && shot.box.y >= 0 &&
      shot.box.y + shot.box.height <= height, `all of it in the window: ${JSON.stringify(shot.box)}`);
    assert.deepEqual(offPalette(shot).slice(0, 5), [], 'no colour outside the palette (no blur)');
    for (let colour = 0; colour < 16; ++colour) {
      assert.deepEqual(cellPixel(shot, 1, colour + 1, 3, 8), PALETTE[colour], `colour ${colour}`);
    }
    // Shrunk below 1 a glyph loses pixels; at 1 and above each is seen.
    if (shot.scale >= 1) {
      for (const [column, glyph] of [[1, 65], [2, 103], [3, 201]]) {
        for (let y = 0; y < 16; ++y) {
          for (let x = 0; x < 8; ++x) {
            const lit = (font[glyph * 16 + y] & (0x80 >> x)) !== 0;
            assert.deepEqual(cellPixel(shot, 2, column, x, y), lit ? PALETTE[0] : PALETTE[7],
              `glyph ${glyph} at ${x},${y}`);
          }
        }
      }
      // The brown "A" on blue: its crossbar is lit, its inside is not.
      assert.deepEqual(cellPixel(shot, 3, 1, 2, 7), PALETTE[6], 'brown');
      assert.deepEqual(cellPixel(shot, 3, 1, 3, 9), PALETTE[1], 'blue');
    }
  });
}

test('the font draws the double box lines of the game\'s boxes', () => {
  const rows = (glyph) => Array.from(font.subarray(glyph * 16, glyph * 16 + 16));
  assert.deepEqual(rows(205).filter((row) => row === 0xff).length, 2, 'two lines across');
  assert.ok(rows(186).every((row) => row === 0x36), 'two lines down');
  assert.notDeepEqual(rows(201), rows(218), 'a double corner is not the single one');
});

// What the canvas shows of a cell: the count of its pixels in `rgb`.
const pixelsOf = (page, row, column, rgb) => page.evaluate(`(() => {
  const data = document.getElementById('screen').getContext('2d')
    .getImageData(${(column - 1) * 8}, ${(row - 1) * 16}, 8, 16).data;
  let count = 0;
  for (let at = 0; at < data.length; at += 4) {
    count += data[at] === ${rgb[0]} && data[at + 1] === ${rgb[1]} && data[at + 2] === ${rgb[2]} ? 1 : 0;
  }
  return count;
})()`);

// Waits for the next change of a phase (`textPhases` or `cursorPhases`).
async function nextPhase(page, which) {
  const seen = await page.evaluate(`kavelmirPage.blinkCounts.${which}`);
  await page.waitFor(`kavelmirPage.blinkCounts.${which} > ${seen}`, 2000);
}

test('blinking text and the cursor are drawn by the page in their two phases, nothing animated by the style',
  async () => {
    const page = await openGame(site, { program: 'gravolta', random: 0x123456 });
    await waitForKeyWait(page);
    const show = (cells, row, column, visible) =>
      page.evaluate(`kavelmirPage.show(new Uint8Array(${JSON.stringify(cells)}), ${row}, ${column}, ${visible}), true`);
    const blinking = testFrame();
    blinking[2 * 80] = 65;
    blinking[2 * 80 + 1] = 0x8f; // a blinking white "A" on black at row 2, column 1
    await show(blinking, 25, 80, false);
    const phases = [];
    for (let phase = 0; phase < 2; ++phase) {
      await nextPhase(page, 'textPhases');
      phases.push({ blinking: await pixelsOf(page, 2, 1, PALETTE[15]), steady: await pixelsOf(page, 2, 2, PALETTE[0]) });
    }
    phases.sort((a, b) => a.blinking - b.blinking);
    assert.equal(phases[0].blinking, 0, 'the blinking glyph gone in one phase');
    assert.ok(phases[1].blinking > 0, 'and there in the other');
    assert.ok(phases[0].steady > 0 && phases[0].steady === phases[1].steady, 'a steady glyph in both');

    // The underline on scan lines 13 and 14 of row 7, column 12, in the
    // cell's foreground (black on light grey): 16 black pixels.
    const still = testFrame();
    await show(still, 7, 12, true);
    const cursor = [];
    for (let phase = 0; phase < 2; ++phase) {
      await nextPhase(page, 'cursorPhases');
      cursor.push(await pixelsOf(page, 7, 12, PALETTE[0]));
    }
    assert.deepEqual(cursor.sort((a, b) => a - b), [0, 16]);
    assert.equal(await page.evaluate('document.getAnimations().length'), 0, 'no animation of the style');
    await show(still, 7, 12, false);
    const counted = await page.evaluate('kavelmirPage.blinkCounts.cursorPhases');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await page.evaluate('kavelmirPage.blinkCounts.cursorPhases'), counted, 'still once nothing blinks');
    await page.close();
  });

// The browser's own counts while the game waits with the cursor shown and a
// blinking cell: style recalculations (its metrics), paints and tiles
// rastered (its trace).
test('while the game waits, at most one style recalculation per phase change, and no paint of the page', async () => {
  const page = await openGame(site, { program: 'kavelmir', random: 0x123456 });
  await waitForKeyWait(page);
  const frame = testFrame();
  frame[2 * 80 + 1] = 0xf0;
  await page.evaluate(`kavelmirPage.show(new Uint8Array(${JSON.stringify(frame)}), 5, 5, true), true`);
  await page.send('Performance.enable');
  const recalcs = async () => (await page.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'RecalcStyleCount').value;
  const phases = () => page.evaluate('kavelmirPage.blinkCounts.draws');
  const [recalcsBefore, phasesBefore] = [await recalcs(), await phases()];
  await page.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline',
    transferMode: 'ReportEvents' });
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const complete = page.nextEvent('Tracing.tracingComplete');
  await page.send('Tracing.end');
  await complete;
  const changes = (await phases()) - phasesBefore;
  const recalculated = (await recalcs()) - recalcsBefore;
  const traced = page.events.filter((event) => event.method === 'Tracing.dataCollected')
    .flatMap((event) => event.params.value);
  const paints = traced.filter((event) => event.name === 'PrePaint').length;
  // The frames in which tiles of the page were rastered (in the page's
  // process: the browser draws its own window's bar too).
  const pageProcess = traced.find((event) => event.args?.data?.functionName === 'drawPhases')?.pid;
  const rastered = new Set(traced.filter((event) => event.name === 'RasterTask' && event.pid === pageProcess)
    .map((event) => event.args.tileData?.sourceFrameNumber)).size;
  // The cursor's 8.75 changes a second, the text's at every other one.
  assert.ok(changes >= 20 && changes <= 30, `${changes} phase changes in 3 s`);
  assert.ok(recalculated <= changes + 1, `${recalculated} style recalculations for ${changes} phase changes`);
  // The canvas alone shows them: no paint of the page, and none of the
  // page's tiles drawn again (as a focus ring around the canvas would have).
  assert.ok(rastered <= 1, `tiles rastered in ${rastered} frames for ${changes} phase changes`);
  assert.ok(paints <= 1, `${paints} paints for ${changes} phase changes`);
  await page.close();
});
