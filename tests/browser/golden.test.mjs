// Every reference screen of tests/golden, reproduced on the browser build:
// the page opened with the case's random state, date and high-score table,
// the case's keys typed on the keyboard one by one as the game asks, and the
// canvas's cells, colours and cursor compared with the case, and the stored
// table with the case's file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openGame, readScreen, screenDifferences, sourceDir, startSite, storedTable, typeKeys, wholeScreen }
  from './support.mjs';

const goldenDir = join(sourceDir, 'tests/golden');
const cases = readdirSync(goldenDir).filter((name) => name.endsWith('.json')).sort();

let site;
before(async () => { site = await startSite(); });
after(async () => { await site.done(); });

test('the reference screens are there', () => assert.ok(cases.length > 0, `no cases in ${goldenDir}`));

for (const name of cases) {
  test(name.replace(/\.json$/, ''), async () => {
    const golden = JSON.parse(readFileSync(join(goldenDir, name), 'utf8'));
    const startTable = golden.score_file_at_start_hex === null ? null : Buffer.from(golden.score_file_at_start_hex, 'hex');
    const page = await openGame(site, {
      program: golden.theme,
      random: golden.random_state_after_seeding,
      today: golden.today,
      table: startTable,
    });
    try {
      await typeKeys(page, golden.keys);
      const screen = await readScreen(page);
      const differences = screenDifferences(screen, golden.expect);
      assert.deepEqual(differences, [], `${golden.about}\n${differences.join('\n')}\n${wholeScreen(screen)}`);
      // An empty file, which the terminal game leaves where it only made sure
      // it could save, is no table: the browser stores nothing for it.
      const stored = await storedTable(page);
      const wanted = golden.expect.score_file_hex;
      assert.equal(stored === null ? null : stored.toString('hex'), wanted === null || wanted === '' ? null :
        wanted.toLowerCase(), 'the stored high-score table');
    } finally {
      await page.close();
    }
  });
}
