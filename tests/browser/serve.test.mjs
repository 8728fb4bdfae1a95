// The local server: a malformed address is answered with 400 and the server
// goes on; only regular files inside the folder are served, never a link
// out of it; bodies come compressed with validators, and a revalidation
// gets 304; a busy port is told in one line; Ctrl+C ends it with status 0.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, symlinkSync, writeFileSync, mkdirSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { serveFolder } from '../../web/serve.mjs';
import { sourceDir } from './support.mjs';

let scratch;
let server;
let port;
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'kavelmir-serve-'));
  mkdirSync(join(scratch, 'site'));
  writeFileSync(join(scratch, 'site/index.html'), '<!doctype html><p>the start page</p>');
  writeFileSync(join(scratch, 'secret.txt'), 'not the site\'s');
  symlinkSync(join(scratch, 'secret.txt'), join(scratch, 'site/out.txt'));
  mkdirSync(join(scratch, 'site/folder.txt'));
  server = await serveFolder(join(scratch, 'site'), 0);
  port = server.address().port;
});
after(async () => {
  await new Promise((resolve) => server.close(resolve));
  rmSync(scratch, { recursive: true, force: true });
});

// A raw request (the path as given, not made valid first).
const get = (path, headers = {}) => new Promise((resolve, reject) => {
  const sent = request({ host: '127.0.0.1', port, path, headers }, (response) => {
    const chunks = [];
    response.on('data', (chunk) => chunks.push(chunk));
    response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
  });
  sent.on('error', reject);
  sent.end();
});

test('what is answered', async () => {
  const cases = [
    ['/%', 400], ['/%E0%A4%A.html', 400], ['/index.html', 200], ['/', 200], ['/out.txt', 404],
    ['/../secret.txt', 404], ['/%2e%2e/secret.txt', 404], ['/folder.txt', 404], ['/missing.html', 404],
    ['/index.unknown', 404],
  ];
  for (const [path, status] of cases) assert.equal((await get(path)).status, status, path);
  assert.equal((await get('/index.html')).status, 200, 'and it goes on after them');
});

test('bodies come compressed with validators, and a revalidation gets 304', async () => {
  const plain = await get('/index.html');
  const packed = await get('/index.html', { 'Accept-Encoding': 'gzip, deflate' });
  assert.equal(packed.headers['content-encoding'], 'gzip');
  assert.deepEqual(gunzipSync(packed.body), plain.body);
  assert.equal(plain.headers['content-encoding'], undefined);
  assert.equal(packed.headers['cache-control'], 'no-cache');
  assert.ok(packed.headers.etag && packed.headers['last-modified']);
  assert.notEqual(packed.headers.etag, plain.headers.etag, 'each form its own tag');
  const again = await get('/index.html', { 'Accept-Encoding': 'gzip', 'If-None-Match': packed.headers.etag });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
  writeFileSync(join(scratch, 'site/index.html'), '<!doctype html><p>a new build</p>');
  const changed = await get('/index.html', { 'Accept-Encoding': 'gzip', 'If-None-Match': packed.headers.etag });
  assert.equal(changed.status, 200, 'a changed file is sent again');
});

// The server as ./play web runs it, until `done` says what it printed.
function runServer(args, env = {}) {
  const child = spawn(process.execPath, [join(sourceDir, 'web/serve.mjs'), ...args],
    { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (chunk) => { out += chunk; });
  child.stderr.on('data', (chunk) => { err += chunk; });
  const ended = new Promise((resolve) => child.once('exit', (code) => resolve({ code, out, err })));
  const listening = new Promise((resolve) => child.stdout.on('data', () => out.includes('http://') && resolve()));
  return { child, ended, listening };
}

test('a busy port is told in one line with the way to pick another', async () => {
  const { ended } = runServer([join(scratch, 'site')], { PORT: String(port) });
  const { code, err } = await ended;
  assert.equal(code, 1);
  assert.equal(err.trim().split('\n').length, 1, err);
  assert.match(err, new RegExp(`Port ${port} is in use.*PORT=`));
});

test('Ctrl+C ends it with status 0', async () => {
  const { child, ended, listening } = runServer([join(scratch, 'site'), '0']);
  await listening;
  child.kill('SIGINT');
  const { code, err } = await ended;
  assert.equal(code, 0, err);
});
