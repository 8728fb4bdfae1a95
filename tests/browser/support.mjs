// What the browser tests share: the site served on 127.0.0.1, a headless
// Chromium, a game page opened with a test's random state, date and table,
// keys typed as a player types them, and the screen read back as text and
// colours.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './cdp.mjs';
import { serveFolder } from '../../web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = join(here, '../..');
export const siteDir = process.env.KAVELMIR_SITE ?? join(sourceDir, 'build/web/site');
export const artefactDir = process.env.KAVELMIR_ARTEFACTS ?? join(sourceDir, 'build/browser-artefacts');

// Code page 437 as Unicode, from the console's own table.
export const cp437 = [...readFileSync(join(sourceDir, 'console/cp437.cpp'), 'utf8').matchAll(/0x([0-9A-F]{4})/g)]
  .map((match) => String.fromCodePoint(parseInt(match[1], 16)));

// The site and one browser for a test file; `done` stops both.
export async function startSite() {
  const server = await serveFolder(siteDir, 0);
  const browser = await launchBrowser();
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    browser,
    async done() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// The test page's store of the table (its own database, never the
// player's), looked at as the page keeps it: object store `files`, each
// file's bytes under its name; on a page of the site that is not a game, the
// same store. `work` makes its requests on the store in one transaction;
// `answer` makes the result of what `work` gave, once it has committed.
export const TEST_DATABASE = 'kavelmir-test';
export const inStore = (page, database, mode, work, answer = '() => true') => page.evaluate(`new Promise((resolve, reject) => {
  const request = indexedDB.open(${JSON.stringify(database)}, 1);
  request.onupgradeneeded = () => request.result.createObjectStore('files');
  request.onerror = () => reject(request.error);
  request.onsuccess = () => {
    const transaction = request.result.transaction('files', ${JSON.stringify(mode)});
    const made = (${work})(transaction.objectStore('files'));
    transaction.oncomplete = () => {
      request.result.close();
      resolve((${answer})(made));
    };
    transaction.onabort = () => reject(transaction.error);
  };
})`);

// The stored kavelmir.sco as bytes (null when there is none); `name` another
// of the store's values (a kept copy).
export async function storedTable(page, { database = TEST_DATABASE, name = 'kavelmir.sco' } = {}) {
  const value = await inStore(page, database, 'readonly', `(store) => store.get(${JSON.stringify(name)})`,
    '(got) => got.result === undefined ? null : Array.from(got.result)');
  return value === null ? null : Buffer.from(value);
}

export async function setStoredTable(page, bytes, { database = TEST_DATABASE, name = 'kavelmir.sco' } = {}) {
  const value = bytes === null ? 'null' : JSON.stringify(Array.from(bytes));
  await inStore(page, database, 'readwrite', `(store) => {
    store.clear();
    if (${value} !== null) store.put(new Uint8Array(${value}), ${JSON.stringify(name)});
  }`);
}

// A game on the test page: `program` kavelmir or gravolta, from a random
// state on a date when given, the test store holding `table` (bytes, or null
// for none) before it starts.
export async function openGame(site, { program, random, today, table = undefined, page = undefined }) {
  const tab = page ?? await site.browser.newPage();
  if (table !== undefined) {
    await tab.navigate(`${site.base}/index.html`);
    await setStoredTable(tab, table);
  }
  const query = new URLSearchParams({ program });
  if (random !== undefined) query.set('random', String(random));
  if (today !== undefined) query.set('today', today);
  await tab.navigate(`${site.base}/test.html?${query}`);
  return tab;
}

// Keys without a character: the browser's name for each PC scan code.
const SCAN_KEYS = {
  72: ['ArrowUp', 38], 80: ['ArrowDown', 40], 75: ['ArrowLeft', 37], 77: ['ArrowRight', 39], 71: ['Home', 36],
  79: ['End', 35], 73: ['PageUp', 33], 81: ['PageDown', 34], 82: ['Insert', 45], 83: ['Delete', 46],
  59: ['F1', 112], 60: ['F2', 113], 61: ['F3', 114], 62: ['F4', 115], 63: ['F5', 116], 64: ['F6', 117],
  65: ['F7', 118], 66: ['F8', 119], 67: ['F9', 120], 68: ['F10', 121], 133: ['F11', 122], 134: ['F12', 123],
};
const NAMED_CHARACTERS = { '\r': ['Enter', 13], '\b': ['Backspace', 8], '\u001b': ['Escape', 27], '\t': ['Tab', 9] };

// The keyboard event a player's key press gives, for a key as the game
// names it: one character, or "\u0000" and the scan code's character.
export function browserKeyFor(gameKey) {
  if (gameKey.length === 2 && gameKey[0] === '\u0000') {
    const [key, code] = SCAN_KEYS[gameKey.charCodeAt(1)];
    return { key, code: key, windowsVirtualKeyCode: code };
  }
  if (gameKey in NAMED_CHARACTERS) {
    const [key, code] = NAMED_CHARACTERS[gameKey];
    return { key, code: key, windowsVirtualKeyCode: code, text: gameKey === '\r' ? '\r' : undefined };
  }
  const upper = gameKey.toUpperCase();
  const isLetter = /^[A-Z]$/.test(upper);
  return {
    key: gameKey,
    text: gameKey,
    unmodifiedText: gameKey,
    windowsVirtualKeyCode: isLetter || /^[0-9 ]$/.test(gameKey) ? upper.charCodeAt(0) : 0,
    modifiers: isLetter && gameKey === upper ? 8 : 0,
  };
}

// Presses and releases a key as the keyboard does.
export async function pressKey(page, event) {
  await page.send('Input.dispatchKeyEvent', { type: event.text ? 'keyDown' : 'rawKeyDown', ...event });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event, text: undefined, unmodifiedText: undefined });
}

export const waitForKeyWait = (page, timeout = 20000) => page.waitFor('kavelmirPage.waitingForKey', timeout);

// Types each key once the game waits for one, as a player at the keyboard.
export async function typeKeys(page, keys) {
  for (const key of keys) {
    await waitForKeyWait(page);
    await pressKey(page, browserKeyFor(key));
  }
  await waitForKeyWait(page);
}

// The screen the page shows: 80 x 25 cells of [byte, attribute], and the cursor.
export async function readScreen(page) {
  const shown = await page.evaluate(
    'JSON.stringify({ cells: Array.from(kavelmirPage.cells), cursor: kavelmirPage.cursor })');
  const { cells, cursor } = JSON.parse(shown);
  return { cells, cursor };
}

export function rowText(screen, row) {
  let text = '';
  for (let column = 0; column < 80; ++column) text += cp437[screen.cells[2 * (row * 80 + column)]];
  return text;
}

function colourCode(attribute) {
  return `${(attribute & 0x0f).toString(16)}${(attribute >> 4) & 0x07}${attribute & 0x80 ? '*' : ''}`;
}

// The differences between a shown screen and a reference screen's rows and
// colours (cells the case leaves open, a run of '?' to a row's end, are not
// compared; of a blank only the background and blinking can be seen), and
// its cursor.
export function screenDifferences(screen, expect) {
  const out = [];
  for (let row = 0; row < 25; ++row) {
    const wanted = [...expect.rows[row]];
    const colours = expect.colours[row].split(/\s+/).filter(Boolean);
    let open = wanted.length;
    while (open > 0 && wanted[open - 1] === '?') --open;
    const textAt = [];
    const colourAt = [];
    for (let column = 0; column < open; ++column) {
      const cell = 2 * (row * 80 + column);
      const shown = cp437[screen.cells[cell]];
      if (shown !== wanted[column]) textAt.push(column + 1);
      const code = colourCode(screen.cells[cell + 1]);
      const blank = shown === ' ' && wanted[column] === ' ';
      if (blank ? code.slice(1) !== colours[column].slice(1) : code !== colours[column]) {
        colourAt.push(`${column + 1}(${code} for ${colours[column]})`);
      }
    }
    if (textAt.length) {
      out.push(`row ${row + 1} text differs at columns ${textAt.join(' ')}\n  shown:    |${rowText(screen, row)}|\n` +
        `  expected: |${expect.rows[row]}|`);
    }
    if (colourAt.length) out.push(`row ${row + 1} colours differ at ${colourAt.join(' ')}`);
  }
  if (screen.cursor.visible !== expect.cursor_visible) {
    out.push(`the cursor is ${screen.cursor.visible ? 'shown' : 'hidden'}`);
  } else if (expect.cursor_visible &&
    (screen.cursor.row !== expect.cursor[0] || screen.cursor.column !== expect.cursor[1])) {
    out.push(`cursor at ${screen.cursor.row},${screen.cursor.column} instead of ${expect.cursor.join(',')}`);
  }
  return out;
}

export const wholeScreen = (screen) => Array.from({ length: 25 }, (_, row) => `|${rowText(screen, row)}|`).join('\n');
