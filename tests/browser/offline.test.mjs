// Offline and installable: after one visit the site's worker has the build,
// so that with the server gone both editions load and play to the price
// board and the table survives a reload; the browser finds nothing missing
// to install the game; a new build waits beside an open page until the page
// agrees, the page never mixing the two; and requests that are not the
// site's own files pass by the worker to the network.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser } from './cdp.mjs';
import { readScreen, rowText, setStoredTable, siteDir, sourceDir, storedTable, typeKeys, waitForKeyWait }
  from './support.mjs';
import { serveFolder } from '../../web/serve.mjs';

const PLAYER = { database: 'kavelmir' };
let scratch;
let folder;
let browser;
let server;
let base;
const requested = [];

async function serve(port = 0) {
  server = await serveFolder(folder, port);
  server.on('request', (request) => requested.push(request.url));
  base = `http://127.0.0.1:${server.address().port}`;
}
async function stopServer() {
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
}

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'kavelmir-offline-'));
  folder = join(scratch, 'site');
  cpSync(siteDir, folder, { recursive: true });
  browser = await launchBrowser();
  await serve();
});
after(async () => {
  await browser.close();
  await stopServer().catch(() => {});
  rmSync(scratch, { recursive: true, force: true });
});

// A page once the worker has the whole build and answers for the page.
async function visit(path) {
  const page = await browser.newPage();
  await page.navigate(`${base}/${path}`);
  await page.evaluate('navigator.serviceWorker.ready.then(() => true)');
  await page.waitFor('navigator.serviceWorker.controller !== null');
  return page;
}

test('the browser finds nothing missing to install the game', async () => {
  const page = await visit('kavelmir.html');
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  await page.close();
});

test('requests that are not the site\'s files reach the network', async () => {
  const page = await visit('kavelmir.html');
  requested.length = 0;
  const status = await page.evaluate("fetch('v1/board?day=1').then((response) => response.status)");
  assert.equal(status, 404, 'the server\'s answer');
  assert.deepEqual(requested, ['/v1/board?day=1']);
  const cached = await page.evaluate(`caches.keys().then((names) => Promise.all(names.map((name) =>
    caches.open(name).then((cache) => cache.keys())))).then((lists) => lists.flat().map((request) => request.url))`);
  assert.ok(cached.length > 0 && !cached.some((url) => url.includes('/v1/')), 'nothing of it kept');
  await page.close();
});

test('with the server gone, both editions play to the price board and the table survives a reload', async () => {
  const page = await visit('kavelmir.html');
  const table = Buffer.alloc(920, 0x20);
  await setStoredTable(page, table, PLAYER);
  await stopServer();
  try {
    for (const program of ['gravolta', 'kavelmir']) {
      await page.navigate(`${base}/${program}.html`);
      await waitForKeyWait(page);
      await typeKeys(page, [' ']);
      const screen = await readScreen(page);
      assert.match(rowText(screen, 0), /12-01-\d{4}/, `${program}: the price board's date`);
      assert.match(rowText(screen, 2), /Stats/, `${program}: its panel`);
    }
    await page.navigate(`${base}/index.html`);
    assert.deepEqual(await storedTable(page, PLAYER), table);
  } finally {
    await serve(Number(new URL(base).port));
  }
  await page.close();
});

test('a new build waits beside an open page until the page agrees', async () => {
  const page = await visit('kavelmir.html');
  await waitForKeyWait(page);
  const copyright = () => page.evaluate("fetch('copyright.txt').then((response) => response.text())");
  const before = await copyright();
  writeFileSync(join(folder, 'copyright.txt'), `${before}\nA new build.\n`);
  execFileSync(process.execPath, [join(sourceDir, 'web/tools/make_worker.mjs'), join(sourceDir, 'web/site/worker.js'),
    folder]);
  await page.evaluate('navigator.serviceWorker.getRegistration().then((registration) => registration.update(), true)');
  await page.waitFor("!document.getElementById('update').hidden", 20000);
  assert.equal(await copyright(), before, 'the page\'s files stay those of its build');
  assert.equal(await page.evaluate('kavelmirPage.running'), true, 'the game goes on');
  const reloaded = page.nextEvent('Page.loadEventFired', () => true, 20000);
  await page.evaluate("document.getElementById('update-now').click(), true");
  await reloaded;
  await page.waitFor('navigator.serviceWorker.controller !== null');
  assert.match(await copyright(), /A new build/, 'the new build once the page agreed');
  await page.close();
});
