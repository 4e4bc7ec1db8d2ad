'use strict';
// The page's service worker: keeps this build's files for offline play.
// The build writes its version and its files in the two lines below
// (web/finish-page.cjs); a new build is a new worker, which the browser
// installs beside the old one while a page plays and which serves the next
// load (it takes over at once and drops the old build's files).
const version = '/*DROPSHAFT_VERSION*/';
const files = /*DROPSHAFT_FILES*/[];
const cacheName = `dropshaft-${version}`;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(cacheName).then(cache => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n.startsWith('dropshaft-') && n !== cacheName).map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The build's own files from the cache, the network for the rest; the page
// under any ?args= is the one page. Other pages of the origin (the server's
// boards) are not the game's, so a navigation there goes to the network. A
// file missing from the cache (it could not be stored) is fetched.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let path = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (path === '') path = 'dropshaft.html';
  if (path === null || !files.includes(path)) return;
  event.respondWith(caches.open(cacheName)
    .then(cache => cache.match(path))
    .then(hit => hit || fetch(request)));
});
