// The high-score table in the browser: kept in the site's storage in the
// file's 920 bytes, read at the start and merged at each save as the file is
// (so two tabs finishing at once keep both entries), exported and imported
// byte for byte, a file of another size refused, and a full storage told on
// the screen as a file error without losing the stored table.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { TEST_DATABASE, artefactDir, inStore, openGame, pressKey, browserKeyFor, readScreen, rowText, setStoredTable,
  sourceDir, startSite, storedTable, typeKeys, waitForKeyWait } from './support.mjs';

const RECORD = 46;
const place20 = JSON.parse(readFileSync(join(sourceDir, 'tests/golden/high_scores_place20_kavelmir.json'), 'utf8'));
const full = JSON.parse(readFileSync(join(sourceDir, 'tests/golden/high_scores_full_gravolta.json'), 'utf8'));
const fullTable = Buffer.from(full.score_file_at_start_hex, 'hex');
const startTable = Buffer.from(place20.score_file_at_start_hex, 'hex');
const savedTable = Buffer.from(place20.expect.score_file_hex, 'hex');
const plainGame = { program: 'kavelmir', random: place20.random_state_after_seeding, today: place20.today };
// The reference whole game (see reference_game.cpp) enters the table: its
// keys up to the end of the name, and then the Enter that saves it and the N
// to "Play again?".
const reference = JSON.parse(readFileSync(join(artefactDir, 'kavelmir_game.json'), 'utf8'));
const keysBeforeName = reference.steps.slice(0, -2).map((step) => step.key);
const placingGame = { program: 'kavelmir', random: reference.random_state, today: reference.today };

const records = (bytes) => Array.from({ length: bytes.length / RECORD },
  (_, at) => bytes.subarray(at * RECORD, (at + 1) * RECORD).toString('hex'));

let site;
let scratch;
before(async () => {
  site = await startSite();
  scratch = mkdtempSync(join(tmpdir(), 'kavelmir-scores-'));
});
after(async () => {
  await site.done();
  rmSync(scratch, { recursive: true, force: true });
});

test('a save is stored, and a new page reads it without writing over it', async () => {
  const page = await openGame(site, { ...plainGame, table: startTable });
  await typeKeys(page, place20.keys);
  assert.deepEqual(await storedTable(page), savedTable);
  await page.navigate(`${site.base}/gravolta.html`);
  await waitForKeyWait(page);
  assert.deepEqual(await storedTable(page), savedTable, 'the other edition reads the same table');
  await page.close();
});

test('two tabs finishing at once keep both entries', async () => {
  const first = await openGame(site, { ...placingGame, table: null });
  const second = await openGame(site, placingGame);
  await Promise.all([typeKeys(first, keysBeforeName), typeKeys(second, keysBeforeName)]);
  const enter = browserKeyFor('\r');
  await Promise.all([pressKey(first, enter), pressKey(second, enter)]);
  await Promise.all([waitForKeyWait(first), waitForKeyWait(second)]);
  const stored = await storedTable(first);
  assert.equal(stored.length, 920);
  const entries = records(stored);
  // Both games were the same, so both entries are alike: the table has it twice.
  const entry = entries[0];
  assert.equal(entries.filter((record) => record === entry).length, 2, 'both tabs\' entries');
  assert.notDeepEqual(entry, records(Buffer.alloc(RECORD))[0]);
  await first.close();
  await second.close();
});

// Clicks the button `id` and resolves with the file it downloads as `name`.
async function exportFile(page, id, name) {
  const folder = mkdtempSync(join(scratch, 'download-'));
  await site.browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
  const path = join(folder, name);
  const done = new Promise((resolve) => {
    const check = setInterval(() => {
      if (existsSync(path) && readFileSync(path).length > 0) { clearInterval(check); resolve(readFileSync(path)); }
    }, 20);
  });
  await page.evaluate(`document.getElementById('${id}').click(), true`);
  return Promise.race([done, new Promise((_, reject) => setTimeout(() => reject(new Error('no download')), 10000))]);
}
const exportTable = (page) => exportFile(page, 'export', 'kavelmir.sco');

async function chooseImport(page, bytes) {
  const path = join(mkdtempSync(join(scratch, 'import-')), 'table.sco');
  writeFileSync(path, bytes);
  const { root } = await page.send('DOM.getDocument');
  const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#import' });
  await page.send('DOM.setFileInputFiles', { nodeId, files: [path] });
}

const message = (page) => page.evaluate("document.getElementById('message').textContent");

test('export and import carry a table byte for byte, and import asks first', async () => {
  const page = await openGame(site, { program: 'kavelmir', table: fullTable });
  await waitForKeyWait(page);
  assert.deepEqual(await exportTable(page), fullTable, 'the exported file');

  await chooseImport(page, savedTable);
  await page.waitFor("!document.getElementById('confirm').hidden");
  assert.deepEqual(await storedTable(page), fullTable, 'nothing replaced before the answer');
  await page.evaluate("document.getElementById('confirm-no').click(), true");
  assert.deepEqual(await storedTable(page), fullTable, 'kept when told to keep it');

  await chooseImport(page, savedTable);
  await page.waitFor("!document.getElementById('confirm').hidden");
  await page.evaluate("document.getElementById('confirm-yes').click(), true");
  assert.deepEqual(await storedTable(page), savedTable, 'the imported table');
  assert.deepEqual(await exportTable(page), savedTable, 'and exported again');
  await page.close();
});

for (const size of [0, 919, 921, 1840]) {
  test(`an import of ${size} bytes is refused and changes nothing`, async () => {
    const page = await openGame(site, { program: 'gravolta', table: fullTable });
    await waitForKeyWait(page);
    await chooseImport(page, Buffer.alloc(size, 0x41));
    await page.waitFor("document.getElementById('message').textContent !== ''");
    assert.match(await message(page), /not a high-score table.*920 bytes.*Nothing was changed/s);
    assert.equal(await page.evaluate("document.getElementById('confirm').hidden"), true);
    assert.deepEqual(await storedTable(page), fullTable);
    await page.close();
  });
}

// Storage that fails when the game saves: each case spoils it once the game
// has read its table, plays a game that saves, and expects the file error
// told beside the screen, the game going on to its table and "Play again?"
// with the new entry kept in the tab, and the table stored before still
// there; then, the storage mended, the next chance stores the tab's table.
const spoiledSaves = [
  {
    what: 'a full storage',
    // The reference game saves into an empty table.
    game: { ...placingGame, table: null },
    keys: reference.steps.slice(0, -1).map((step) => step.key),
    spoil: `IDBObjectStore.prototype.put = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); }`,
    said: 'kavelmir.sco: No space left on device',
  },
  {
    what: 'a storage blocked while the game runs',
    game: { ...plainGame, table: startTable },
    keys: place20.keys,
    spoil: `IDBDatabase.prototype.transaction = function () {
      throw new DOMException('The user denied permission to access the database.', 'SecurityError'); }`,
    said: 'kavelmir.sco: Permission denied',
  },
];

const keptInTab = (page) => page.evaluate("Array.from(window.Module.FS.readFile('/kavelmir.sco'))")
  .then((bytes) => Buffer.from(bytes));

for (const { what, game, keys, spoil, said } of spoiledSaves) {
  test(`${what} at a save is told on the screen as a file error, and the stored table stays`, async () => {
    const page = await openGame(site, game);
    await waitForKeyWait(page);
    const before = await storedTable(page);
    await page.evaluate(`window.mended = [IDBObjectStore.prototype.put, IDBDatabase.prototype.transaction];
      ${spoil}; true`);
    await typeKeys(page, keys);
    await waitForKeyWait(page);
    const screen = await readScreen(page);
    const rows = Array.from({ length: 25 }, (_, row) => rowText(screen, row));
    assert.ok(!rows.some((row) => row.includes('Hit any key to return to system')), rows.join('\n'));
    assert.equal(await page.evaluate('kavelmirPage.running'), true, 'the game goes on');
    await page.waitFor("document.getElementById('message').textContent !== ''");
    assert.ok((await message(page)).startsWith(`${said}. The high-score table could not be stored`), await message(page));
    const kept = await keptInTab(page);
    assert.equal(kept.length, 920, 'the table the game showed stays in the tab');
    assert.notDeepEqual(kept, before, 'with the new entry');
    await page.evaluate('[IDBObjectStore.prototype.put, IDBDatabase.prototype.transaction] = window.mended, true');
    assert.deepEqual(await storedTable(page), before, 'the table stored before');
    // The page hidden (the tab put away, the phone locked): the first chance.
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: false });
    await page.evaluate(`Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange')), true`);
    await page.waitFor('kavelmirPage.tableKeptInTab === null');
    assert.deepEqual(await storedTable(page), kept, 'the tab\'s table stored once the storage works');
    await page.close();
  });
}

test('a table kept only in the tab is stored at the next lock, even by a read', async () => {
  const page = await openGame(site, { ...plainGame, table: startTable });
  await waitForKeyWait(page);
  await page.evaluate(`window.mended = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); }; true`);
  await typeKeys(page, place20.keys);
  await page.waitFor('kavelmirPage.tableKeptInTab !== null');
  const kept = await keptInTab(page);
  await page.evaluate('IDBObjectStore.prototype.put = window.mended, true');
  // The game's next read of the table: the list of high scores after "Play again? Y".
  await page.evaluate(`(async () => {
    const FS = window.Module.FS;
    const stream = FS.open('/kavelmir.sco', 'r');
    await Module.kavelmirPage.lockFile(stream.fd, 1);
    FS.close(stream);
    return true;
  })()`);
  await page.waitFor('kavelmirPage.tableKeptInTab === null');
  assert.deepEqual(await storedTable(page), kept);
  await page.close();
});

test('an import is refused by its size before it is read: a 2 GB file that can no longer be read', async () => {
  const page = await openGame(site, { program: 'kavelmir', table: fullTable });
  await waitForKeyWait(page);
  const path = join(mkdtempSync(join(scratch, 'large-')), 'large.sco');
  writeFileSync(path, '');
  truncateSync(path, 2 ** 31);
  const { root } = await page.send('DOM.getDocument');
  const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#import' });
  await page.send('DOM.setFileInputFiles', { nodeId, files: [path] });
  chmodSync(path, 0);
  rmSync(path);
  await page.waitFor("document.getElementById('message').textContent !== ''");
  assert.match(await message(page), /not a high-score table.*920 bytes.*it has 2147483648\. Nothing was changed/s);
  assert.deepEqual(await storedTable(page), fullTable);
  await page.close();
});

// A value in the store in place of the table as the test page finds it.
const putRaw = (page, value) => inStore(page, TEST_DATABASE, 'readwrite', `(store) => store.put(${value}, 'kavelmir.sco')`);

// [what, the value as the page's expression, its bytes as kept aside]
const damaged = [
  ['text in place of the table', "'not a table at all'", Buffer.from('not a table at all')],
  ['919 bytes', 'new Uint8Array(919).fill(65)', Buffer.alloc(919, 65)],
  ['2 MB', 'new Uint8Array(2 << 20).fill(66)', Buffer.alloc(2 << 20, 66)],
];

test('a damaged stored table is kept aside, exportable, and the game starts with an empty table', async () => {
  const page = await openGame(site, { program: 'kavelmir', table: null });
  await waitForKeyWait(page);
  for (const [at, [what, value, bytes]] of damaged.entries()) {
    await putRaw(page, value);
    await page.navigate(`${site.base}/test.html?program=${at % 2 ? 'gravolta' : 'kavelmir'}`);
    await waitForKeyWait(page);
    assert.equal(await page.evaluate('kavelmirPage.running'), true, what);
    const name = `kavelmir.sco.bad${at === 0 ? '' : `.${at}`}`;
    assert.match(await message(page), new RegExp(`damaged: it is kept aside as ${name.replace(/\./g, '\\.')} ` +
      '\\("Export the damaged table" saves it\\), and the game starts with an empty table\\.'), what);
    assert.doesNotMatch(await message(page), /--score-file/);
    assert.equal(await storedTable(page), null, `${what}: no table`);
    assert.deepEqual(await storedTable(page, { name }), bytes, `${what}: kept as ${name}`);
    assert.equal(await page.evaluate("document.getElementById('export-damaged').hidden"), false);
    assert.deepEqual(await exportFile(page, 'export-damaged', name), bytes, `${what}: exported, the newest`);
  }
  await page.close();
});

test('a table an earlier version kept is carried over, and a damaged one kept aside', async () => {
  const page = await openGame(site, { program: 'kavelmir', table: null });
  for (const [legacy, table, kept] of [[fullTable.toString('base64'), fullTable, null],
    ['%% not base64', null, Buffer.from('%% not base64')]]) {
    await setStoredTable(page, null);
    await page.evaluate(`localStorage.setItem('kavelmir.sco', ${JSON.stringify(legacy)}), true`);
    await page.navigate(`${site.base}/test.html?program=kavelmir`);
    await waitForKeyWait(page);
    assert.deepEqual(await storedTable(page), table, 'the table in the new store');
    if (kept !== null) assert.deepEqual(await storedTable(page, { name: 'kavelmir.sco.bad' }), kept);
    assert.equal(await page.evaluate("localStorage.getItem('kavelmir.sco')"), null, 'and the old value gone');
  }
  await page.close();
});

test('the real page takes no random state or date from its address', async () => {
  const page = await site.browser.newPage();
  const boards = [];
  for (let round = 0; round < 2; ++round) {
    await page.navigate(`${site.base}/kavelmir.html?random=10589603&today=99-99-9999`);
    await typeKeys(page, [' ']);
    const screen = await readScreen(page);
    boards.push(Array.from({ length: 25 }, (_, row) => rowText(screen, row)).join('\n'));
    assert.equal(await page.evaluate('Module.kavelmirPage.randomState()'), -1);
    const [year, month, day] = await page.evaluate('Module.kavelmirPage.localTime()');
    const now = new Date();
    assert.deepEqual([year, month, day], [now.getFullYear(), now.getMonth() + 1, now.getDate()]);
  }
  assert.notEqual(boards[0], boards[1], 'two games of their own, not the one the address names');
  await page.close();
});
