// Keeps the site for offline play. The version is a digest of the whole site, so a new
// build is a new worker: it installs beside the old one, takes over, and the next visit
// gets the new site while the cache of the old one goes.
'use strict';
const VERSION = '@VERSION@';
const CACHE = `brindlewick-${VERSION}`;
const SHELL = [
  @SHELL_FILES@
];

// A new version asks the server for each of its files: what the browser holds already is
// revalidated (no body comes again when it is unchanged), never taken as it stands.
self.addEventListener('install', (event) => {
  const fresh = SHELL.map((url) => new Request(url, { cache: 'no-cache' }));
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(fresh)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('brindlewick-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page tells which pictures it loaded before this worker took over: they are kept too.
self.addEventListener('message', (event) => {
  const urls = event.data && Array.isArray(event.data.cache) ? event.data.cache : [];
  const own = urls.filter((u) => new URL(u).origin === self.location.origin);
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(own.map((u) =>
    cache.match(u).then((hit) => hit || cache.add(u)).catch(() => {})))));
});

// The cache first; what it lacks comes from the network and is kept (the pictures of
// another scale, after a move to another screen).
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page, whatever its query, is the cached index.html; any other address (a document
  // that F2 opens in a tab of its own, a picture) is its own file.
  const page = isThePage(request);
  const key = page ? './index.html' : request;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(key).then((hit) => hit || fetch(request).then((response) => {
      if (response.ok && !page) cache.put(request, response.clone());
      return response;
    }))));
});

function isThePage(request) {
  if (request.mode !== 'navigate') return false;
  const path = new URL(request.url).pathname;
  const scope = new URL(self.registration.scope).pathname;
  return path === scope || path === `${scope}index.html`;
}
