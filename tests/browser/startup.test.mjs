// A page that cannot start says why in words, and shows no game; a storage
// the table cannot be kept in never stops the start. Each case takes away
// what it names before the page's script runs.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startSite } from './support.mjs';

const blocked = `indexedDB.open = () => {
  throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
  Object.defineProperty(window, 'localStorage', {
    get() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); } });`;
const full = `IDBObjectStore.prototype.put = function () {
  throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  Storage.prototype.setItem = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };`;

const cannotStart = [
  ['no WebAssembly', 'delete globalThis.WebAssembly;', /cannot start: this browser does not run WebAssembly/],
  ['a program that does not compile', `WebAssembly.compileStreaming = WebAssembly.compile = () =>
    Promise.reject(new WebAssembly.CompileError('not a program'));`, /cannot start: its program could not be loaded\./],
];
const startsAnyway = [['storage blocked', blocked], ['storage full', full]];

let site;
before(async () => { site = await startSite(); });
after(async () => { await site.done(); });

for (const program of ['kavelmir', 'gravolta']) {
  for (const [what, takeAway, said] of cannotStart) {
    test(`${what} (${program})`, async () => {
      const page = await site.browser.newPage();
      await page.send('Page.addScriptToEvaluateOnNewDocument', { source: takeAway });
      await page.navigate(`${site.base}/${program}.html`);
      await page.waitFor('kavelmirPage.running === false');
      assert.match(await page.evaluate("document.getElementById('message').textContent"), said);
      assert.equal(await page.evaluate("document.getElementById('game').hidden"), true, 'no screen');
      assert.equal(await page.evaluate('kavelmirPage.framesShown'), 0, 'no game');
      await page.close();
    });
  }
  for (const [what, takeAway] of startsAnyway) {
    test(`${what}: the game starts all the same (${program})`, async () => {
      const page = await site.browser.newPage();
      await page.send('Page.addScriptToEvaluateOnNewDocument', { source: takeAway });
      await page.navigate(`${site.base}/${program}.html`);
      await page.waitFor('kavelmirPage.waitingForKey');
      assert.equal(await page.evaluate('kavelmirPage.running'), true);
      assert.ok(await page.evaluate('kavelmirPage.framesShown') > 0, 'the game\'s screen');
      assert.equal(await page.evaluate("document.getElementById('message').textContent"), '', 'nothing to say yet');
      await page.close();
    });
  }
}

test('a page opened as a file says in one line that it must be served', async () => {
  const page = await site.browser.newPage();
  await page.navigate(`file://${process.env.KAVELMIR_SITE}/kavelmir.html`);
  await new Promise((resolve) => setTimeout(resolve, 300));
  const notice = await page.evaluate(`(() => {
    const notice = document.getElementById('served-notice');
    return notice.hidden ? null : notice.textContent;
  })()`);
  assert.match(notice ?? '', /must be served over http.*\.\/play web/);
  await page.close();
});

test('a served page hides that line', async () => {
  const page = await site.browser.newPage();
  await page.navigate(`${site.base}/kavelmir.html`);
  await page.waitFor('kavelmirPage.waitingForKey');
  assert.equal(await page.evaluate("document.getElementById('served-notice').hidden"), true);
  await page.close();
});

test('the start page offers both editions, and nothing is fetched from elsewhere', async () => {
  const page = await site.browser.newPage();
  await page.send('Network.enable');
  await page.navigate(`${site.base}/`);
  const links = await page.evaluate("[...document.querySelectorAll('a')].map((a) => a.getAttribute('href'))");
  assert.deepEqual(links.filter((href) => href.endsWith('.html')).sort(), ['gravolta.html', 'kavelmir.html']);
  await page.navigate(`${site.base}/kavelmir.html`);
  await page.waitFor('kavelmirPage.waitingForKey');
  const fetched = page.events.filter((event) => event.method === 'Network.requestWillBeSent')
    .map((event) => event.params.request.url);
  assert.ok(fetched.length > 0);
  assert.deepEqual(fetched.filter((url) => !url.startsWith(site.base)), [], 'only the site\'s own files');
  await page.close();
});

test('the pages allow only the site\'s own scripts', async () => {
  const page = await site.browser.newPage();
  await page.navigate(`${site.base}/kavelmir.html`);
  await page.waitFor('kavelmirPage.waitingForKey');
  const policy = await page.evaluate(
    "document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').getAttribute('content')");
  assert.match(policy, /script-src 'self' 'wasm-unsafe-eval';/);
  assert.match(policy, /default-src 'none'/);
  // A script put into the page from elsewhere does not run.
  const ran = await page.evaluate(`new Promise((done) => {
    const script = document.createElement('script');
    script.textContent = 'window.injected = true;';
    document.body.append(script);
    setTimeout(() => done(window.injected === true), 100);
  })`);
  assert.equal(ran, false);
  await page.close();
});

// A page of kavelmir in a profile of its own (no worker answers there) with
// the site's file `name` held back until `release` is called.
async function openHolding(name) {
  const { browserContextId } = await site.browser.send('Target.createBrowserContext');
  const page = await site.browser.newPage({ context: browserContextId });
  await page.send('Fetch.enable', { patterns: [{ urlPattern: `*${name}` }] });
  const held = page.nextEvent('Fetch.requestPaused');
  await page.send('Page.navigate', { url: `${site.base}/kavelmir.html` });
  const { requestId } = await held;
  return {
    page,
    release: () => page.send('Fetch.continueRequest', { requestId }),
    async done() {
      await page.close();
      await site.browser.send('Target.disposeBrowserContext', { browserContextId });
    },
  };
}

test('a font that comes only after the game\'s first frame is drawn all the same', async () => {
  const { page, release, done } = await openHolding('pc8x16.font');
  await page.waitFor('kavelmirPage.framesShown > 0');
  const lit = `(() => {
    const canvas = document.getElementById('screen');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let at = 0; at < pixels.length; at += 4) if (pixels[at] || pixels[at + 1] || pixels[at + 2]) return true;
    return false;
  })()`;
  assert.equal(await page.evaluate(lit), false, 'nothing drawn without the font');
  await release();
  await page.waitFor(lit);
  await done();
});

test('the page\'s modules may run before its first script is in: the game starts all the same', async () => {
  const { page, release, done } = await openHolding('program_setup.js');
  await page.waitFor("typeof kavelmirPage === 'object'");
  assert.equal(await page.evaluate('kavelmirPage.framesShown'), 0, 'no program yet');
  await release();
  await page.waitFor('kavelmirPage.waitingForKey');
  assert.equal(await page.evaluate('kavelmirPage.running'), true);
  assert.ok(await page.evaluate('kavelmirPage.framesShown') > 0, 'the game\'s screen');
  await done();
});
