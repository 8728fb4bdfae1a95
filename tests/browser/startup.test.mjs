// A page that cannot start says why in words, and shows no game: each case
// takes away what the game needs before the page's script runs.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startSite } from './support.mjs';

const cases = [
  ['no WebAssembly', 'delete globalThis.WebAssembly;', /cannot start: this browser does not run WebAssembly/],
  ['storage blocked', `Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); } });`,
  /cannot start: this browser does not let the site keep its high-score table/],
  ['storage full', `Storage.prototype.setItem = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };`,
  /cannot start: .*storage is blocked or full/],
];

let site;
before(async () => { site = await startSite(); });
after(async () => { await site.done(); });

for (const [what, takeAway, said] of cases) {
  for (const program of ['kavelmir', 'gravolta']) {
    test(`${what} (${program})`, async () => {
      const page = await site.browser.newPage();
      await page.send('Page.addScriptToEvaluateOnNewDocument', { source: takeAway });
      await page.navigate(`${site.base}/${program}.html`);
      await page.waitFor('kavelmirPage.running === false');
      assert.match(await page.evaluate("document.getElementById('message').textContent"), said);
      assert.equal(await page.evaluate("document.getElementById('screen-box').hidden"), true, 'no screen');
      assert.equal(await page.evaluate('kavelmirPage.framesShown'), 0, 'no game');
      await page.close();
    });
  }
}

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
