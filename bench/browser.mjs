// The browser edition's figures, in a real headless Chromium (a benchmark:
// it prints, it never fails a build):
//   node bench/browser.mjs [SITE_FOLDER] [ROUNDS] [OLD_SITE_FOLDER]
// - the static folder's size, each file and all of them gzipped;
// - the time from navigation to the first frame of each edition, on a first
//   visit (a fresh browser profile) and on a repeat visit, the median of
//   ROUNDS page loads (10 by default), against OLD_SITE_FOLDER's in the same
//   run, the two alternating, when given;
// - the browser's CPU time (all its processes) while the game waits at the
//   trade question with the cursor blinking, over 10 s, the median of 5 runs
//   (alternating with the old folder's when given), each run shown with the
//   phase changes the page drew and the frames the browser drew for them,
//   and beside them the same for a page of nothing but the canvas and the
//   cursor's timer, the browser's own floor;
// - the travel banner: tick changes and seconds from the travel key to the
//   next day's first frame, for ROUNDS journeys.
// Build the folder first: ./play web, or cmake --preset web && cmake --build build/web
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchBrowser } from '../tests/browser/cdp.mjs';
import { browserKeyFor, pressKey, readScreen, rowText, typeKeys, waitForKeyWait } from '../tests/browser/support.mjs';
import { serveFolder } from '../web/serve.mjs';

const folder = process.argv[2] ?? 'build/web/site';
const rounds = Number(process.argv[3] ?? 10);
const oldFolder = process.argv[4];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.min(...values).toFixed(1)} to ${Math.max(...values).toFixed(1)}`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const TEST_FILES = new Set(['test.html', 'test_page.js']);

function folderSize(site) {
  let raw = 0;
  let gzipped = 0;
  const lines = [];
  for (const name of readdirSync(site).sort()) {
    const path = join(site, name);
    if (!statSync(path).isFile() || TEST_FILES.has(name)) continue;
    const bytes = readFileSync(path);
    const packed = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gzipped += packed;
    lines.push(`${name.padEnd(22)} ${String(bytes.length).padStart(8)} ${String(packed).padStart(9)}`);
  }
  return { raw, gzipped, lines };
}

const size = folderSize(folder);
console.log(`file                      bytes   gzipped\n${size.lines.join('\n')}`);
console.log(`${'the folder'.padEnd(22)} ${String(size.raw).padStart(8)} ${String(size.gzipped).padStart(9)}`);
if (oldFolder) {
  const old = folderSize(oldFolder);
  console.log(`${'the old folder'.padEnd(22)} ${String(old.raw).padStart(8)} ${String(old.gzipped).padStart(9)}`);
}
console.log('');

// The CPU time (s) each of the browser's processes has used so far, by pid.
function browserCpu(rootPid) {
  const tick = 100;  // USER_HZ on Linux
  const parents = new Map();
  const cpu = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
      cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) / tick);
    } catch { /* gone meanwhile */ }
  }
  const inTree = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at) ?? 0) if (at === rootPid) return true;
    return false;
  };
  return new Map([...cpu].filter(([pid]) => inTree(pid)));
}
// What the processes there at both moments used between them (one that
// ended meanwhile, a closed tab's, is left out; one that started counts whole).
function cpuBetween(before, after) {
  let total = 0;
  for (const [pid, seconds] of after) total += seconds - (before.get(pid) ?? 0);
  return total;
}

// Presses Space until the game asks the trade question with the cursor
// shown: the start screen, then any news of the first day.
async function toTradeQuestion(page) {
  for (let key = 0; key < 6; ++key) {
    await typeKeys(page, [' ']);
    const screen = await readScreen(page);
    if (screen.cursor.visible && rowText(screen, 24).includes('Will you')) return true;
  }
  return false;
}
// How often the page has drawn a phase change of what blinks (null for a
// page that does not count them, an older build's).
const blinkDraws = (page) => page.evaluate('window.kavelmirPage?.blinkCounts?.draws ?? null');
// The frames the browser's display compositor draws in 1 s (a trace; the
// page is the browser's only one).
async function framesDrawn(page) {
  const complete = page.nextEvent('Tracing.tracingComplete');
  const from = page.events.length;
  await page.send('Tracing.start', { categories: 'viz', transferMode: 'ReportEvents' });
  await sleep(1000);
  await page.send('Tracing.end');
  await complete;
  return page.events.slice(from).filter((event) => event.method === 'Tracing.dataCollected')
    .flatMap((event) => event.params.value).filter((event) => event.name === 'Display::DrawAndSwap').length;
}

// The browser's own floor beside the edition: a page of nothing but a
// canvas of the screen's size, scaled and desynchronized as the edition's,
// and a timer drawing a cursor's 16 pixels on and off at the cursor's rate.
function floorFolder() {
  const site = mkdtempSync(join(tmpdir(), 'kavelmir-floor-'));
  writeFileSync(join(site, 'kavelmir.html'), '<!doctype html><meta charset="utf-8"><link rel="stylesheet" ' +
    'href="floor.css"><div id="area"><canvas width="640" height="400"></canvas></div><script src="floor.js"></script>');
  writeFileSync(join(site, 'floor.css'), 'html, body { margin: 0; height: 100%; background: #000; } ' +
    '#area { position: relative; height: 100%; overflow: hidden; } ' +
    'canvas { position: absolute; left: 67px; width: 666px; height: 416px; image-rendering: pixelated; }');
  writeFileSync(join(site, 'floor.js'), `const context = document.querySelector('canvas')
      .getContext('2d', { alpha: false, desynchronized: true });
    context.fillStyle = '#aaaaaa';
    context.fillRect(0, 0, 640, 400);
    window.kavelmirPage = { blinkCounts: { draws: 0 } };
    setInterval(() => {
      context.fillStyle = ++kavelmirPage.blinkCounts.draws % 2 ? '#000000' : '#aaaaaa';
      context.fillRect(88, 109, 8, 2);
    }, 8000 / 70);`);
  return site;
}

const sites = [['new', folder], ...(oldFolder ? [['old', oldFolder]] : [])];
const servers = new Map();
for (const [name, site] of sites) {
  const server = await serveFolder(site, 0);
  servers.set(name, { server, base: `http://127.0.0.1:${server.address().port}` });
}
const browser = await launchBrowser();
try {
  // Navigation to the first frame (the moment the program hands it over,
  // as the old page's hook takes it): a first visit in a fresh profile, then
  // a repeat visit in the same one. The folders take turns at going first.
  const firstFrame = new Map();
  for (let round = 0; round < rounds; ++round) {
    for (const [name] of round % 2 === 0 ? sites : [...sites].reverse()) {
      for (const program of ['kavelmir', 'gravolta']) {
        const { browserContextId } = await browser.send('Target.createBrowserContext');
        for (const visit of ['first', 'repeat']) {
          const page = await browser.newPage({ context: browserContextId });
          await page.navigate(`${servers.get(name).base}/${program}.html`);
          await waitForKeyWait(page);
          const key = `${name} ${program} ${visit}`;
          firstFrame.set(key, [...(firstFrame.get(key) ?? []), await page.evaluate('kavelmirPage.firstFrameAt')]);
          // The worker settled before the repeat visit.
          await page.evaluate('navigator.serviceWorker.getRegistration().then((known) => ' +
            '(known ? navigator.serviceWorker.ready : null)).then(() => true)');
          await sleep(200);
          await page.close();
        }
        await browser.send('Target.disposeBrowserContext', { browserContextId });
      }
    }
  }
  for (const [key, values] of firstFrame) {
    console.log(`navigation to the first frame, ${key.padEnd(23)} ${median(values).toFixed(1)} ms median of ` +
      `${values.length} (${range(values)})`);
  }
  console.log('');

  // The browser's CPU while the game waits at the trade question, the
  // cursor blinking: a run counts only when the page drew the cursor's phase
  // changes meanwhile (a day can open with news that waits with no cursor:
  // the page then draws nothing and costs next to nothing) and the browser
  // drew frames for them (a trace of 1 s after the 10 s).
  // The floor page alternates with them.
  const cpu = new Map();
  const cpuRuns = 5;
  const floor = floorFolder();
  const floorServer = await serveFolder(floor, 0);
  const cpuSites = [...sites.map(([name]) => [name, servers.get(name).base]),
    ['the floor page', `http://127.0.0.1:${floorServer.address().port}`]];
  for (let run = 0, tries = 0; run < cpuRuns && tries < 4 * cpuRuns; ++tries) {
    const measured = [];
    for (const [name, base] of cpuSites) {
      const page = await browser.newPage();
      await page.navigate(`${base}/kavelmir.html`);
      if (name === 'the floor page' || await toTradeQuestion(page)) {
        await sleep(1000);
        const [before, phasesBefore] = [browserCpu(browser.pid), await blinkDraws(page)];
        await sleep(10000);
        const seconds = cpuBetween(before, browserCpu(browser.pid));
        const phasesAfter = await blinkDraws(page);
        const phases = phasesAfter === null || phasesBefore === null ? null : phasesAfter - phasesBefore;
        measured.push([name, { seconds, phases, frames: await framesDrawn(page) }]);
      }
      await page.close();
    }
    const drawn = ([, { phases, frames }]) => (phases === null || phases >= 80) && frames >= 5;
    if (measured.length < cpuSites.length || !measured.every(drawn)) continue;
    for (const [name, value] of measured) cpu.set(name, [...(cpu.get(name) ?? []), value]);
    ++run;
  }
  for (const [name, values] of cpu) {
    const seconds = values.map((value) => value.seconds);
    console.log(`browser CPU at the trade question (${name}): ${median(seconds).toFixed(2)} s per 10 s, median of ` +
      `${values.length} (${seconds.map((value) => value.toFixed(2)).join(', ')}); phase changes drawn ` +
      `${values.map((value) => value.phases ?? 'not counted').join(', ')}; frames in 1 s after ` +
      `${values.map((value) => value.frames).join(', ')}`);
  }
  if (cpu.size === 0) console.log('browser CPU at the trade question: no run reached it with the cursor blinking');
  floorServer.close();
  rmSync(floor, { recursive: true, force: true });
  console.log('');

  // The travel banner: from the travel key to the next day's first frame,
  // each journey on a fresh page of the first day, the key coming at another
  // moment of a tick each time.
  const changes = [];
  const seconds = [];
  for (let journey = 0; journey < rounds; ++journey) {
    const travel = await browser.newPage();
    await travel.navigate(`${servers.get('new').base}/kavelmir.html`);
    await typeKeys(travel, [' ', 'J']);
    await sleep((journey * 55) / rounds);
    await travel.evaluate(`(() => {
      const device = Module.kavelmirPage;
      window.benchFrames = [];
      const show = device.show;
      device.show = function (cells, ...rest) {
        benchFrames.push({ at: performance.now(), ticks: device.ticks(),
          date: String.fromCharCode(...Array.from({ length: 10 }, (_, i) => cells[2 * (3 + i)])) });
        return show.call(this, cells, ...rest);
      };
      // The moment the game is given the key (this listener comes right after the page's).
      window.addEventListener('keydown', () => { window.benchKeyAt = [performance.now(), device.ticks()]; });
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
  for (const { server } of servers.values()) server.close();
}
