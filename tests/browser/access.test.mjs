// The page by keyboard alone and for low vision: Tab and Shift+Tab reach
// every control, each with a name that says what it does and a visible
// focus ring, and come back to the game, which never gets a Tab; every key
// a question takes reaches the game from its field; the read-again keys
// read and never reach the game; with reduced motion (the browser's or the
// page's setting) nothing blinks for 5 s and the cursor stays drawn; high
// contrast draws every pair of two colours the game writes text in at
// 4.5:1 or more, and a colour on itself stays hidden.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { artefactDir, browserKeyFor, openGame, pressKey, sourceDir, startSite, waitForKeyWait } from './support.mjs';
import { contrast, screenColours } from '../../web/site/contrast.js';
import { sharedConstants } from '../../web/tools/make_constants.mjs';
import { readPage } from './screen_reader.mjs';

let site;
before(async () => { site = await startSite(); });
after(async () => { await site.done(); });

const TAB = { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 };
const SHIFT_TAB = { ...TAB, modifiers: 8 };

async function focusedControl(page) {
  const { focused } = await readPage(page);
  const ring = await page.evaluate(`(() => {
    const focused = document.activeElement;
    // The game's field is unseen: the screen's room shows its ring, on a box of its own.
    const [shown, part] = focused.id === 'game-keys' ? [document.getElementById('screen-area'), '::before'] :
      [focused.id === 'import' ? focused.closest('label') : focused, null];
    const style = getComputedStyle(shown, part);
    return (part === null || style.content !== 'none') && style.outlineStyle !== 'none' &&
      parseFloat(style.outlineWidth) >= 2;
  })()`);
  return { ...focused, ring };
}

// The controls in the order Tab reaches them, from the game's field back to it.
async function tabRound(page, key) {
  const reached = [];
  for (let step = 0; step < 30; ++step) {
    await pressKey(page, key);
    const control = await focusedControl(page);
    if (control.role === 'textbox') return reached;
    if (control.role) reached.push(control);
  }
  assert.fail(`the focus never came back to the game: ${JSON.stringify(reached)}`);
}

test('Tab and Shift+Tab reach every control, named and ringed, and come back to the game', async () => {
  const page = await openGame(site, { program: 'kavelmir', random: 0x123456 });
  await waitForKeyWait(page);
  const start = await focusedControl(page);
  assert.equal(start.role, 'textbox', 'the game has the focus from the start');
  assert.equal(start.name, 'The game: type your answer');
  assert.ok(start.ring, 'the screen shows that the game has the focus');
  await page.evaluate('kavelmirPage.keyLog.length = 0; true');
  const forward = await tabRound(page, TAB);
  const names = forward.map((control) => `${control.role}: ${control.name}`);
  assert.deepEqual(names, [
    'button: Full screen', 'button: Export high scores', 'button: Import high scores',
    'button: Read the screen (F2)', 'button: Read the status (F4)', 'button: Read the last announcement again (F8)',
    'button: Show the screen as text', "link: Play today's world game", 'link: World board',
    'link: Both editions', 'link: Copyright',
    'checkbox: Stop blinking', 'checkbox: High contrast',
  ]);
  for (const control of forward) assert.ok(control.ring, `${control.name} shows a focus ring`);
  const backward = await tabRound(page, SHIFT_TAB);
  assert.deepEqual(backward.map((control) => `${control.role}: ${control.name}`), [...names].reverse());
  assert.deepEqual(await page.evaluate('Array.from(kavelmirPage.keyLog)'), [], 'the game got no Tab');
  // The screen as text is unseen until asked for, then shown as text.
  const mirror = "document.getElementById('screen-text')";
  assert.ok(await page.evaluate(`${mirror}.getBoundingClientRect().height <= 1`), 'unseen at first');
  await page.evaluate("document.getElementById('show-text').click(), true");
  assert.ok(await page.evaluate(`${mirror}.getBoundingClientRect().height > 100 &&
    ${mirror}.innerText.includes('Press SPACE to continue')`), 'shown as text');
  assert.equal(await page.evaluate("document.getElementById('show-text').getAttribute('aria-pressed')"), 'true');
  await page.evaluate("document.getElementById('show-text').click(), true");  // the page remembers it
  // The touch row's keys are named for what they do.
  const touchNames = await page.evaluate(`[...document.querySelectorAll('#touch-keys button')]
    .map((button) => button.getAttribute('aria-label') ?? button.textContent)`);
  for (const name of ['Backspace', 'Escape', 'Open the keyboard to type a name', 'Space', 'Enter']) {
    assert.ok(touchNames.includes(name), `a touch key named ${name}`);
  }
  await page.close();
});

test('every key a question takes reaches the game from its field; the read-again keys read instead', async () => {
  const page = await openGame(site, { program: 'gravolta', random: 0x123456 });
  await waitForKeyWait(page);
  const keys = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ', '\r', '\b', '\u001b'];
  for (const key of keys) {
    await pressKey(page, browserKeyFor(key));
    const log = await page.evaluate('Array.from(kavelmirPage.keyLog)');
    assert.equal(log.at(-1), key.charCodeAt(0), `${JSON.stringify(key)} reaches the game`);
    assert.equal((await readPage(page)).focused?.role, 'textbox', 'the focus stays in the game');
  }
  await waitForKeyWait(page);
  await page.evaluate('kavelmirPage.keyLog.length = 0; true');
  const { screen } = await readPage(page);
  for (const [key, heard] of [['F4', /^Day \d+ of 31, .*cash \$.*debt.*bank.*guns?; health \d+.*space \d+/],
    ['F8', /.+/], ['F2', screen.map((line) => line.replace(/\s+/g, ' ').trim()).join('\n')]]) {
    await pressKey(page, { key, code: key, windowsVirtualKeyCode: 111 + Number(key.slice(1)) });
    await readsOnDemand(page, heard, key);
  }
  assert.deepEqual(await page.evaluate('Array.from(kavelmirPage.keyLog)'), [], 'the read-again keys never reach the game');
  // The buttons read the same.
  await page.evaluate("document.getElementById('read-status').click(), true");
  await readsOnDemand(page, /^Day \d+ of 31/, 'the status button');
  await page.close();
});

// Waits until what is read on demand, in the accessibility tree, is `heard`
// (a text, or a pattern its lines match).
async function readsOnDemand(page, heard, what) {
  let lines = [];
  for (let look = 0; look < 100; ++look) {
    lines = (await readPage(page)).onDemand;
    const text = lines.join('\n');
    if (typeof heard === 'string' ? text === heard : heard.test(text)) return;
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
  assert.fail(`${what} reads ${JSON.stringify(lines)}, not ${heard}`);
}

// The cursor's two scan lines are drawn in its cell's colour, not the background.
const cursorDrawn = (page) => page.evaluate(`(() => {
  const { row, column } = kavelmirPage.cursor;
  const cell = kavelmirPage.cells[2 * ((row - 1) * 80 + column - 1) + 1];
  const canvas = document.getElementById('screen');
  const [r, g, b] = canvas.getContext('2d').getImageData((column - 1) * 8 + 3, (row - 1) * 16 + 13, 1, 1).data;
  const [br, bg, bb] = canvas.getContext('2d').getImageData((column - 1) * 8 + 3, (row - 1) * 16 + 2, 1, 1).data;
  return kavelmirPage.cursor.visible && (r !== br || g !== bg || b !== bb);
})()`);

for (const how of ['the browser\'s reduced motion', 'the page\'s setting']) {
  test(`with ${how} nothing blinks for 5 s and the cursor stays drawn`, async () => {
    const page = await site.browser.newPage();
    // The page remembers its settings for the site: none from another test.
    await page.navigate(`${site.base}/index.html`);
    await page.evaluate("localStorage.removeItem('kavelmir.settings'), true");
    if (how.startsWith('the browser')) {
      await page.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-reduced-motion', value: 'reduce' }] });
    }
    await openGame(site, { program: 'kavelmir', random: 0x123456, page });
    await waitForKeyWait(page);
    await pressKey(page, browserKeyFor(' '));
    await page.waitFor('kavelmirPage.waitingForKey && kavelmirPage.cursor.visible');
    if (!how.startsWith('the browser')) {
      assert.equal(await page.evaluate("document.getElementById('steady').checked"), false, 'blinking by default');
      await page.evaluate("document.getElementById('steady').click(), true");
    }
    assert.equal(await page.evaluate("document.getElementById('steady').checked"), true);
    // Stopped at any moment of the cursor's blinking, the cursor is drawn.
    for (let time = 0; time < 8; ++time) {
      await page.evaluate("document.getElementById('steady').click(), true");
      await new Promise((resolve) => setTimeout(resolve, 37 * time));
      await page.evaluate("document.getElementById('steady').click(), true");
      assert.ok(await cursorDrawn(page), 'the cursor is drawn once blinking stops');
    }
    const counted = await page.evaluate('JSON.stringify(kavelmirPage.blinkCounts)');
    for (let look = 0; look < 10; ++look) {
      assert.ok(await cursorDrawn(page), 'the cursor is drawn');
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
    const now = JSON.parse(await page.evaluate('JSON.stringify(kavelmirPage.blinkCounts)'));
    const then = JSON.parse(counted);
    assert.equal(now.cursorPhases, then.cursorPhases, 'no phase change of the cursor');
    assert.equal(now.textPhases, then.textPhases, 'no phase change of blinking text');
    await page.close();
  });
}

// Every attribute the reference games write a visible glyph in.
function attributesWithText() {
  const used = new Set();
  for (const program of ['kavelmir', 'gravolta']) {
    const reference = JSON.parse(readFileSync(join(artefactDir, `${program}_game.json`), 'utf8'));
    for (const shown of [...reference.steps.map((step) => step.asked), reference.final]) {
      const cells = Buffer.from(shown.cells, 'base64');
      for (let at = 0; at < cells.length; at += 2) {
        if (cells[at] !== 0x20 && cells[at] !== 0x00 && cells[at] !== 0xff) used.add(cells[at + 1] & 0x7f);
      }
    }
  }
  return [...used];
}

test('high contrast: every pair the game writes text in at 4.5:1, a colour on itself hidden; PC colours by default', async () => {
  const page = await openGame(site, { program: 'kavelmir', random: 0x123456 });
  await waitForKeyWait(page);
  const used = attributesWithText();
  assert.ok(used.includes(0x75), 'the questions\' magenta on light grey is among them');
  const { PALETTE } = sharedConstants(sourceDir);
  const colours = (highContrast) => {
    const chosen = screenColours(PALETTE, highContrast);
    return used.map((attribute) => [attribute, chosen.foregrounds[attribute], chosen.backgrounds[(attribute >> 4) & 7],
      contrast(chosen.foregrounds[attribute], chosen.backgrounds[(attribute >> 4) & 7])]);
  };
  const faithful = colours(false);
  assert.ok(faithful.some(([attribute, , , ratio]) => attribute === 0x75 && ratio < 3), 'the PC\'s own are the default');
  for (const [attribute, foreground, background, ratio] of colours(true)) {
    if ((attribute & 0x0f) === ((attribute >> 4) & 0x07)) assert.equal(foreground, background, `${attribute} hidden`);
    else assert.ok(ratio >= 4.5, `attribute ${attribute.toString(16)}: ${ratio.toFixed(2)}:1`);
  }
  // Drawn so on the canvas: the question's row in the setting's colours.
  await page.evaluate("document.getElementById('high-contrast').click(), true");
  const seen = await page.evaluate(`(() => {
    const { row } = kavelmirPage.cursor;
    const data = document.getElementById('screen').getContext('2d').getImageData(0, (row - 1) * 16, 640, 16).data;
    const seen = new Set();
    for (let at = 0; at < data.length; at += 4) seen.add((data[at] << 16) | (data[at + 1] << 8) | data[at + 2]);
    return [...seen];
  })()`);
  const drawn = seen.length === 2 ? contrast(seen[0], seen[1]) : -seen.length;
  assert.ok(drawn >= 4.5, `the question row as drawn: ${drawn}`);
  await page.close();
});
