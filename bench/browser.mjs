// The browser edition's figures, in a real headless Chromium (a benchmark:
// it prints, it never fails a build):
//   node bench/browser.mjs [SITE_FOLDER] [ROUNDS]
// - the static folder's size, each file and all of them gzipped;
// - the time from navigation to the first frame and to the first key wait
//   (the median of ROUNDS page loads, 10 by default);
// - the script time while the game waits at the trade question, over 5 s;
// - the travel banner: tick changes and seconds from the travel key to the
//   next day's first frame, for ROUNDS journeys.
// Build the folder first: cmake --preset web && cmake --build --preset web
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser } from '../tests/browser/cdp.mjs';
import { browserKeyFor, pressKey, typeKeys, waitForKeyWait } from '../tests/browser/support.mjs';
import { serveFolder } from '../web/serve.mjs';

const folder = process.argv[2] ?? 'build/web/site';
const rounds = Number(process.argv[3] ?? 10);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.min(...values).toFixed(1)} to ${Math.max(...values).toFixed(1)}`;

// The folder's size.
let raw = 0;
let gzipped = 0;
console.log('file                      bytes   gzipped');
for (const name of readdirSync(folder).sort()) {
  const path = join(folder, name);
  if (!statSync(path).isFile()) continue;
  const bytes = readFileSync(path);
  const packed = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  gzipped += packed;
  console.log(`${name.padEnd(22)} ${String(bytes.length).padStart(8)} ${String(packed).padStart(9)}`);
}
console.log(`${'the folder'.padEnd(22)} ${String(raw).padStart(8)} ${String(gzipped).padStart(9)}\n`);

const server = await serveFolder(folder, 0);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launchBrowser();
try {
  // Navigation to the first frame and to the first key wait.
  const firstFrame = [];
  const firstWait = [];
  for (let round = 0; round < rounds; ++round) {
    const page = await browser.newPage();
    await page.navigate(`${base}/kavelmir.html`);
    await waitForKeyWait(page);
    firstFrame.push(await page.evaluate('kavelmirPage.firstFrameAt'));
    firstWait.push(await page.evaluate('kavelmirPage.firstWaitAt'));
    await page.close();
  }
  console.log(`navigation to the first frame:    ${median(firstFrame).toFixed(1)} ms median of ${rounds} ` +
    `(${range(firstFrame)})`);
  console.log(`navigation to the first key wait: ${median(firstWait).toFixed(1)} ms median of ${rounds} ` +
    `(${range(firstWait)})`);

  // Script time while the game waits at the trade question.
  const page = await browser.newPage();
  await page.send('Performance.enable');
  await page.navigate(`${base}/kavelmir.html?random=5825792&today=12-05-1996`);
  await typeKeys(page, [' ']);
  const metric = async (name) => (await page.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const scriptBefore = await metric('ScriptDuration');
  const tasksBefore = await metric('TaskDuration');
  await new Promise((resolve) => setTimeout(resolve, 5000));
  const script = (await metric('ScriptDuration')) - scriptBefore;
  const tasks = (await metric('TaskDuration')) - tasksBefore;
  console.log(`script time while waiting at the trade question: ${(script * 1000).toFixed(3)} ms in 5 s ` +
    `(all of the page's tasks: ${(tasks * 1000).toFixed(3)} ms)`);

  await page.close();

  // The travel banner: from the travel key to the next day's first frame,
  // each journey on a fresh page from the same start (the travel list of the
  // first day), the key coming at another moment of a tick each time.
  const changes = [];
  const seconds = [];
  for (let journey = 0; journey < rounds; ++journey) {
    const travel = await browser.newPage();
    await travel.navigate(`${base}/kavelmir.html?random=5825792&today=12-05-1996`);
    await typeKeys(travel, [' ', 'J']);
    await new Promise((resolve) => setTimeout(resolve, (journey * 55) / rounds));
    await travel.evaluate(`(() => {
      window.benchFrames = [];
      const show = kavelmirPage.show;
      kavelmirPage.show = function (cells, ...rest) {
        benchFrames.push({ at: performance.now(), ticks: kavelmirPage.ticks(),
          date: String.fromCharCode(...Array.from({ length: 10 }, (_, i) => cells[2 * (3 + i)])) });
        return show.call(this, cells, ...rest);
      };
      // The moment the game is given the key (this listener comes right after the page's).
      window.addEventListener('keydown', () => { window.benchKeyAt = [performance.now(), kavelmirPage.ticks()]; });
      window.benchDateBefore = String.fromCharCode(...Array.from({ length: 10 }, (_, i) => kavelmirPage.cells[2 * (3 + i)]));
      return true;
    })()`);
    await pressKey(travel, browserKeyFor('2'));
    await waitForKeyWait(travel);
    const { frames, keyAt, before } = JSON.parse(await travel.evaluate(
      'JSON.stringify({ frames: benchFrames, keyAt: benchKeyAt, before: benchDateBefore })'));
    const first = frames.find((frame) => frame.date !== before);
    if (first) {
      changes.push(first.ticks - keyAt[1]);
      seconds.push((first.at - keyAt[0]) / 1000);
    }
    await travel.close();
  }
  console.log(`travel banner: ${changes.join(', ')} tick changes; ${seconds.map((s) => s.toFixed(3)).join(', ')} s ` +
    `(${changes.length} journeys)`);
} finally {
  await browser.close();
  server.close();
}
