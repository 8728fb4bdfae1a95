// Serves the browser edition's static folder on 127.0.0.1 for a local try
// (and for the browser tests): node web/serve.mjs FOLDER [PORT] (PORT= in
// the environment also picks the port). Only regular files inside the
// folder are served (a link that leads out of it is not followed), with
// their types, the Content-Security-Policy the pages carry, validators and
// `Cache-Control: no-cache` (the site's worker keeps builds apart), and
// compressed when the browser takes gzip.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, join, sep } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.font': 'application/octet-stream',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};
const POLICY = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; style-src 'self'; " +
  "img-src 'self'; manifest-src 'self'; worker-src 'self'; base-uri 'none'; form-action 'none'";

// A file's bytes, their validator and their gzipped form, read again when
// the file changes (a rebuild while the server runs).
const cache = new Map();
async function fileEntry(path, status) {
  const known = cache.get(path);
  if (known && known.mtimeMs === status.mtimeMs && known.size === status.size) return known;
  const body = await readFile(path);
  const tag = createHash('sha256').update(body).digest('base64url').slice(0, 22);
  const entry = { mtimeMs: status.mtimeMs, size: status.size, body, tag, gzipped: gzipSync(body, { level: 9 }) };
  cache.set(path, entry);
  return entry;
}

// The real path of a file of the folder the URL path names, or null.
async function servedFile(root, pathname) {
  let wanted;
  try {
    wanted = decodeURIComponent(pathname === '/' ? '/index.html' : pathname);
  } catch {
    return { status: 400 };
  }
  if (wanted.includes('\0')) return { status: 400 };
  if (TYPES[extname(wanted)] === undefined) return { status: 404 };
  try {
    const path = await realpath(join(root, wanted));
    if (!path.startsWith(root + sep)) return { status: 404 };
    const status = await stat(path);
    if (!status.isFile()) return { status: 404 };
    return { status: 200, path, info: status };
  } catch {
    return { status: 404 };
  }
}

// Starts the server; resolves to it once it listens (port 0: any free port).
export async function serveFolder(folder, port = 0) {
  const root = await realpath(folder);
  const server = createServer(async (request, response) => {
    try {
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      let url;
      try {
        url = new URL(request.url, 'http://127.0.0.1');
      } catch {
        response.writeHead(400).end();
        return;
      }
      const found = await servedFile(root, url.pathname);
      if (found.status !== 200) {
        response.writeHead(found.status).end();
        return;
      }
      const entry = await fileEntry(found.path, found.info);
      const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] ?? '');
      const tag = `"${entry.tag}${gzip ? '-gz' : ''}"`;
      const headers = {
        'Content-Type': TYPES[extname(found.path)],
        'Content-Security-Policy': POLICY,
        'X-Content-Type-Options': 'nosniff',
        'Cache-Control': 'no-cache',
        ETag: tag,
        'Last-Modified': new Date(Math.floor(entry.mtimeMs / 1000) * 1000).toUTCString(),
        Vary: 'Accept-Encoding',
      };
      const matches = (request.headers['if-none-match'] ?? '').split(',').map((value) => value.trim());
      if (matches.includes(tag) || matches.includes('*')) {
        response.writeHead(304, headers).end();
        return;
      }
      const body = gzip ? entry.gzipped : entry.body;
      if (gzip) headers['Content-Encoding'] = 'gzip';
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    }
  });
  await new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', done);
  });
  return server;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port = process.env.PORT || '8080'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node web/serve.mjs FOLDER [PORT]');
    process.exit(2);
  }
  let server;
  try {
    server = await serveFolder(folder, Number(port));
  } catch (error) {
    if (error.code === 'EADDRINUSE') {
      console.error(`Port ${port} is in use already: pick another, as in PORT=8081 ./play web ` +
        `(or node web/serve.mjs ${folder} 8081).`);
    } else {
      console.error(`The server cannot start: ${error.message}`);
    }
    process.exit(1);
  }
  console.log(`The game is at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops the server)`);
  const stop = () => server.close(() => process.exit(0));
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}
