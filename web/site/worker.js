// The site's worker: keeps the files of one build for offline play, in a
// cache named by the build's content, and answers the site's own files from
// it, so that a page never gets a mix of two builds. A new build is fetched
// beside the old one and takes over only when no page of the old is open or
// a page agrees (it sends "switch"). Anything that is not one of the site's
// files (the world table's /v1/ requests, say) passes by untouched.
// The build puts its BUILD and FILES (name and sha256) in front of this.
/* global BUILD, FILES */
const CACHE = `kavelmir-${BUILD}`;
const scope = new URL(self.registration.scope);
const ours = new Map(FILES.map(([name, hash]) => [new URL(name, scope).href, hash]));
const START = new URL('index.html', scope).href;

// The build's cache, opened once for all the files a page asks for.
let opened = null;
const buildCache = () => {
  opened ??= caches.open(CACHE).catch((error) => {
    opened = null;
    throw error;
  });
  return opened;
};

self.addEventListener('install', (event) => {
  // Each file checked against the build's own hash: a file of another build
  // (a rebuild while this one is fetched) fails the whole install.
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all([...ours].map(([url, hash]) =>
    fetch(new Request(url, { cache: 'no-cache', integrity: `sha256-${hash}` })).then((response) => {
      if (!response.ok) throw new Error(`${url}: ${response.status}`);
      return cache.put(url, response);
    })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('kavelmir-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'switch') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const file = url.href === scope.href ? START : url.href;
  if (!ours.has(file)) return;  // not the site's: the network's, untouched
  event.respondWith(buildCache().then((cache) => cache.match(file)).then((cached) => cached ?? fetch(request)));
});
