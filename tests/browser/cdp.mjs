// A headless Chromium driven through the DevTools protocol over a pipe (the
// browser's --remote-debugging-pipe: JSON messages ended by a NUL byte on
// its descriptors 3 and 4), with nothing but Node's own modules.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const CHROMIUM = process.env.KAVELMIR_CHROMIUM ?? 'chromium';

export async function launchBrowser({ extraFlags = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'kavelmir-chromium-'));
  const flags = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
    '--window-size=800,600',
    // Tabs of one test play side by side, each in a window of its own, and
    // none may be slowed down for being out of sight.
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows', ...extraFlags,
  ];
  // Chromium's sandbox cannot start as root, and is only left out then.
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const child = spawn(CHROMIUM, [...flags, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const toBrowser = child.stdio[3];
  const fromBrowser = child.stdio[4];
  let nextId = 1;
  const pending = new Map();
  const listeners = new Set();
  let buffered = Buffer.alloc(0);
  fromBrowser.on('data', (chunk) => {
    buffered = Buffer.concat([buffered, chunk]);
    for (let end = buffered.indexOf(0); end >= 0; end = buffered.indexOf(0)) {
      const message = JSON.parse(buffered.subarray(0, end).toString('utf8'));
      buffered = buffered.subarray(end + 1);
      if (message.id !== undefined && pending.has(message.id)) {
        const { resolve, reject, method } = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
      } else {
        for (const listener of listeners) listener(message);
      }
    }
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  exited.then(() => {
    for (const { reject, method } of pending.values()) reject(new Error(`${method}: the browser ended\n${stderr}`));
    pending.clear();
  });

  const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject, method });
    toBrowser.write(`${JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) })}\0`);
  });

  const browser = {
    send,
    // The browser's process, for a look at what it costs.
    pid: child.pid,
    // A fresh tab (in `context`, a browser context of its own, when given).
    async newPage({ width = 800, height = 600, context = undefined } = {}) {
      const { targetId } = await send('Target.createTarget', { url: 'about:blank', newWindow: true,
        ...(context ? { browserContextId: context } : {}) });
      const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
      const page = makePage(browser, sessionId, targetId, listeners);
      await page.send('Page.enable');
      await page.send('Runtime.enable');
      await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
      return page;
    },
    async close() {
      try {
        await Promise.race([send('Browser.close'), exited]);
      } catch { /* it is going anyway */ }
      await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 3000))]);
      if (child.exitCode === null) child.kill('SIGKILL');
      rmSync(profile, { recursive: true, force: true });
    },
  };
  return browser;
}

function makePage(browser, sessionId, targetId, listeners) {
  const events = [];
  const waiters = new Set();
  listeners.add((message) => {
    if (message.sessionId !== sessionId) return;
    events.push(message);
    for (const waiter of waiters) waiter(message);
  });
  const page = {
    targetId,
    events,
    send: (method, params = {}) => browser.send(method, params, sessionId),
    // The value of an expression in the page (awaited when it is a promise).
    async evaluate(expression) {
      const { result, exceptionDetails } = await page.send('Runtime.evaluate',
        { expression, returnByValue: true, awaitPromise: true });
      if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
      return result.value;
    },
    // Resolves with the first event of `method` that `accept` takes.
    nextEvent(method, accept = () => true, timeout = 10000) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => { waiters.delete(waiter); reject(new Error(`no ${method} in ${timeout} ms`)); }, timeout);
        const waiter = (message) => {
          if (message.method === method && accept(message.params)) {
            clearTimeout(timer);
            waiters.delete(waiter);
            resolve(message.params);
          }
        };
        waiters.add(waiter);
      });
    },
    async navigate(url) {
      const loaded = page.nextEvent('Page.loadEventFired');
      await page.send('Page.navigate', { url });
      await loaded;
    },
    // Polls an expression every 20 ms until it is true (up to `timeout`).
    async waitFor(expression, timeout = 10000) {
      const end = Date.now() + timeout;
      for (;;) {
        // A page that is being replaced has no context to ask for a moment.
        if (await page.evaluate(expression).catch(() => false)) return;
        if (Date.now() > end) throw new Error(`still not true after ${timeout} ms: ${expression}`);
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    },
    close: () => browser.send('Target.closeTarget', { targetId }),
  };
  return page;
}
