// The world table's pages in headless Chromium, served by the world table
// itself (WORLD_URL, from tests/world/with_world.sh): "Play today's world
// game" from the name's claim through a whole game on the day's seed to its
// place on the board, and the replay of that game from the board, which
// ends on the very screen the game ended on. The name holds markup, which
// the board shows as text.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser } from './cdp.mjs';
import { browserKeyFor, pressKey, readScreen, waitForKeyWait, wholeScreen } from './support.mjs';

const world = process.env.WORLD_URL;
const referenceGame = process.env.KAVELMIR_REFERENCE_GAME;
const NAME = '<b>Ann & "Bo"</b>';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// The trader's keys for a whole game of kavelmir on `seed`.
function keysOnSeed(seed) {
  const folder = mkdtempSync(join(tmpdir(), 'kavelmir-world-keys-'));
  try {
    execFileSync(referenceGame, ['kavelmir', `seed=${seed}`, join(folder, 'game.json')]);
    return JSON.parse(readFileSync(join(folder, 'game.json'), 'utf8')).steps.map((step) => step.key);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const message = (page) => page.evaluate("document.getElementById('message').textContent");

test("today's world game from the claim to its place on the board, and its replay", async () => {
  assert.ok(world, 'WORLD_URL names the world table: run this under tests/world/with_world.sh');
  assert.ok(referenceGame, 'KAVELMIR_REFERENCE_GAME names the reference_game program');
  const today = await (await fetch(`${world}/v1/daily/today?edition=kavelmir`)).json();
  const keys = keysOnSeed(today.seed);
  const page = await browser.newPage();

  // The edition's page offers it.
  await page.navigate(`${world}/kavelmir.html`);
  assert.equal(await page.evaluate(
    "[...document.querySelectorAll('#controls a')].find((a) => a.textContent === \"Play today's world game\")" +
    "?.getAttribute('href')"), 'world-kavelmir.html');

  await page.navigate(`${world}/world-kavelmir.html`);
  await page.waitFor("!document.getElementById('world-claim').hidden");
  // A name with a blank at its end is not sent; the next one is claimed.
  const claim = async (name) => page.evaluate(`(() => {
    document.getElementById('world-name').value = ${JSON.stringify(name)};
    document.getElementById('world-claim-button').click();
    return true;
  })()`);
  await claim('Ann ');
  await page.waitFor("document.getElementById('world-claim-note').textContent.startsWith('A name has')");
  await claim(NAME);
  try {
    await page.waitFor("document.getElementById('world-claim').hidden && kavelmirPage.waitingForKey", 20000);
  } catch (error) {
    // Where it stopped: the claim, the page's message, the game.
    const state = await page.evaluate(`JSON.stringify({ claimShown: !document.getElementById('world-claim').hidden,
      note: document.getElementById('world-claim-note').textContent, message: document.getElementById('message').textContent,
      running: window.kavelmirPage?.running, waiting: window.kavelmirPage?.waitingForKey })`);
    throw new Error(`${error.message}\n${state}`);
  }

  for (const key of keys) {
    await waitForKeyWait(page);
    await pressKey(page, browserKeyFor(key));
  }
  await page.waitFor('kavelmirPage.running === false', 20000);
  const ended = await readScreen(page);
  await page.waitFor("document.getElementById('message').textContent.includes('on the world board of')", 40000);
  assert.match(await message(page), new RegExp(`^Your world game is verified: net worth -?\\$[\\d,]+(, dead)?\\. ` +
    `Place 1 on the world board of ${today.day}\\.$`));
  assert.equal(JSON.parse(await page.evaluate("localStorage.getItem('kavelmir.world')")).name, NAME);

  // The board lists the claimed name as text, with the game's replay.
  await page.navigate(`${world}/world.html?edition=kavelmir`);
  await page.waitFor("document.querySelectorAll('#board-entries tr').length === 1");
  assert.equal(await page.evaluate("document.querySelector('#board-entries td.player').textContent"), NAME);
  assert.equal(await page.evaluate("document.querySelector('#board-entries b')"), null, 'no markup from a name');
  const replay = await page.evaluate("document.querySelector('#board-entries a').getAttribute('href')");
  assert.match(replay, /^world-kavelmir\.html\?replay=\d+$/);

  await page.navigate(`${world}/${replay}&speed=0`);
  await page.waitFor('kavelmirPage.running === false', 60000);
  assert.equal(await message(page), 'The replay is over.');
  const replayed = await readScreen(page);
  assert.deepEqual(replayed, ended,
    `the replay ends on\n${wholeScreen(replayed)}\ninstead of the game's\n${wholeScreen(ended)}`);
  await page.close();
});
