// A whole game of each edition in the browser, from the same random state
// and with the same keys as on the scripted device (reference_game.cpp): at
// every key the game asks for, the page shows the same screen, cell by cell
// with its colours and cursor; after the last ("Play again?" N) the page
// says the game is over and offers to start again.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { artefactDir, browserKeyFor, openGame, pressKey, readScreen, startSite, waitForKeyWait, wholeScreen }
  from './support.mjs';

let site;
before(async () => { site = await startSite(); });
after(async () => { await site.done(); });

const asScreen = (shown) => ({
  cells: Array.from(Buffer.from(shown.cells, 'base64')),
  cursor: { row: shown.cursor[0], column: shown.cursor[1], visible: shown.cursor[2] },
});

function sameScreen(actual, expected, when) {
  const same = actual.cells.every((value, at) => value === expected.cells[at]) &&
    actual.cursor.visible === expected.cursor.visible &&
    (!expected.cursor.visible ||
      (actual.cursor.row === expected.cursor.row && actual.cursor.column === expected.cursor.column));
  assert.ok(same, `${when}: the browser shows\n${wholeScreen(actual)}\ncursor ${JSON.stringify(actual.cursor)}\n` +
    `instead of\n${wholeScreen(expected)}\ncursor ${JSON.stringify(expected.cursor)}`);
}

for (const program of ['kavelmir', 'gravolta']) {
  test(`a whole game of ${program}`, async () => {
    const reference = JSON.parse(readFileSync(join(artefactDir, `${program}_game.json`), 'utf8'));
    assert.ok(reference.steps.length > 100, 'a whole game to play');
    const page = await openGame(site, { program, random: reference.random_state, today: reference.today, table: null });
    for (const [index, step] of reference.steps.entries()) {
      await waitForKeyWait(page);
      sameScreen(await readScreen(page), asScreen(step.asked), `before key ${index + 1} (${JSON.stringify(step.key)})`);
      await pressKey(page, browserKeyFor(step.key));
    }
    await page.waitFor('kavelmirPage.running === false');
    sameScreen(await readScreen(page), asScreen(reference.final), 'at the end');
    assert.match(await page.evaluate("document.getElementById('message').textContent"), /The game is over/);
    assert.equal(await page.evaluate("document.getElementById('restart').hidden"), false, 'offers to start again');
    await page.evaluate("document.getElementById('restart').click(), true");
    await page.waitFor('kavelmirPage.waitingForKey && kavelmirPage.framesShown === 1');
    await page.close();
  });
}
