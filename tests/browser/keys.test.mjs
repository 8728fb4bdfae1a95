// The keyboard as the game reads it in the browser: each browser key event
// of the table becomes the game key the terminal gives for the same key (a
// character, or a PC scan code), or none at all where the key is the
// browser's; the keys the game uses are kept from the browser (Backspace
// does not go back a page, Space does not scroll); the touch keys and the
// text field of a phone give the same keys.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, pressKey, startSite } from './support.mjs';

const SCAN = 256;
const UNUSED = SCAN + 0xff;
const ALT = 1;
const CTRL = 2;
const SHIFT = 8;

// [what, the browser's event, the game's key (null: none), kept from the browser]
const table = [
  ['a letter', { key: 'a', text: 'a', windowsVirtualKeyCode: 65 }, 97, true],
  ['a capital', { key: 'A', text: 'A', windowsVirtualKeyCode: 65, modifiers: SHIFT }, 65, true],
  ['a digit', { key: '7', text: '7', windowsVirtualKeyCode: 55 }, 55, true],
  ['Space', { key: ' ', code: 'Space', text: ' ', windowsVirtualKeyCode: 32 }, 32, true],
  ['Enter', { key: 'Enter', code: 'Enter', text: '\r', windowsVirtualKeyCode: 13 }, 13, true],
  ['Backspace', { key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 }, 8, true],
  ['Esc', { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 }, 27, true],
  // Tab and Shift+Tab move the focus among the page's controls.
  ['Tab', { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9 }, null, false],
  ['Shift+Tab', { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9, modifiers: SHIFT }, null, false],
  ['up', { key: 'ArrowUp', code: 'ArrowUp', windowsVirtualKeyCode: 38 }, SCAN + 72, true],
  ['down', { key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40 }, SCAN + 80, true],
  ['left', { key: 'ArrowLeft', code: 'ArrowLeft', windowsVirtualKeyCode: 37 }, SCAN + 75, true],
  ['right', { key: 'ArrowRight', code: 'ArrowRight', windowsVirtualKeyCode: 39 }, SCAN + 77, true],
  ['Home', { key: 'Home', code: 'Home', windowsVirtualKeyCode: 36 }, SCAN + 71, true],
  ['End', { key: 'End', code: 'End', windowsVirtualKeyCode: 35 }, SCAN + 79, true],
  ['Page Up', { key: 'PageUp', code: 'PageUp', windowsVirtualKeyCode: 33 }, SCAN + 73, true],
  ['Page Down', { key: 'PageDown', code: 'PageDown', windowsVirtualKeyCode: 34 }, SCAN + 81, true],
  ['Insert', { key: 'Insert', code: 'Insert', windowsVirtualKeyCode: 45 }, SCAN + 82, false],
  ['Delete', { key: 'Delete', code: 'Delete', windowsVirtualKeyCode: 46 }, SCAN + 83, false],
  ['F1', { key: 'F1', code: 'F1', windowsVirtualKeyCode: 112 }, SCAN + 59, false],
  ['F10', { key: 'F10', code: 'F10', windowsVirtualKeyCode: 121 }, SCAN + 68, false],
  ['F11', { key: 'F11', code: 'F11', windowsVirtualKeyCode: 122 }, SCAN + 133, false],
  ['F12', { key: 'F12', code: 'F12', windowsVirtualKeyCode: 123 }, SCAN + 134, false],
  ['a letter outside ASCII', { key: '\u00e9', text: '\u00e9', windowsVirtualKeyCode: 0 }, UNUSED, false],
  ['an Alt combination', { key: 'x', windowsVirtualKeyCode: 88, modifiers: ALT }, UNUSED, false],
  ['Alt+Left (the browser\'s going back)', { key: 'ArrowLeft', code: 'ArrowLeft', windowsVirtualKeyCode: 37,
    modifiers: ALT }, UNUSED, false],
  ['a Ctrl combination (the browser\'s)', { key: 'c', windowsVirtualKeyCode: 67, modifiers: CTRL }, null, false],
  ['Shift on its own', { key: 'Shift', code: 'ShiftLeft', windowsVirtualKeyCode: 16, modifiers: SHIFT }, null, false],
];

let site;
let page;
before(async () => {
  site = await startSite();
  page = await openGame(site, { program: 'kavelmir', random: 0x123456 });
  await page.waitFor('kavelmirPage.waitingForKey');
  // The keyboard's keys as they come with the focus on the page itself (the
  // game's text field takes characters as typing, the last test here).
  await page.evaluate(`document.activeElement.blur(); window.keptFromBrowser = [];
    window.addEventListener('keydown', (event) => keptFromBrowser.push(event.defaultPrevented)); true`);
});
after(async () => { await site.done(); });

const keyCount = () => page.evaluate('kavelmirPage.keyLog.length');

for (const [what, event, wanted, kept] of table) {
  test(what, async () => {
    await page.evaluate('document.activeElement.blur(); kavelmirPage.keyLog.length = 0; keptFromBrowser.length = 0; true');
    await pressKey(page, event);
    const delivered = await page.evaluate('Array.from(kavelmirPage.keyLog)');
    assert.deepEqual(delivered, wanted === null ? [] : [wanted], 'the game\'s key');
    assert.deepEqual(await page.evaluate('keptFromBrowser'), [kept], 'kept from the browser');
  });
}

test('the touch keys give the keys their labels name', async () => {
  const touch = [['Space', 32], ['Enter', 13], ['Esc', 27], ['\u2190', 8], ['Y', 89], ['N', 78], ['J', 74],
    ['3', 51], ['0', 48], ['L', 76]];
  for (const [label, wanted] of touch) {
    await page.evaluate('kavelmirPage.keyLog.length = 0; true');
    const clicked = await page.evaluate(`(() => {
      const button = [...document.querySelectorAll('#touch-keys button')].find((b) => b.textContent === ${JSON.stringify(label)});
      if (!button) return false;
      button.click();
      return true;
    })()`);
    assert.ok(clicked, `a touch key ${label}`);
    assert.deepEqual(await page.evaluate('Array.from(kavelmirPage.keyLog)'), [wanted], label);
  }
});

test('typing into the text field (a phone\'s keyboard) gives each character once', async () => {
  await page.evaluate("kavelmirPage.keyLog.length = 0; document.getElementById('typing').focus(); true");
  await page.send('Input.insertText', { text: 'Jo 7' });
  await pressKey(page, { key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 });
  await pressKey(page, { key: 'Enter', code: 'Enter', text: '\r', windowsVirtualKeyCode: 13 });
  assert.deepEqual(await page.evaluate('Array.from(kavelmirPage.keyLog)'), [74, 111, 32, 55, 8, 13]);
  assert.equal(await page.evaluate("document.getElementById('typing').value"), '');
});
