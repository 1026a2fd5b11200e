// Keeps this build's files so that the game starts and plays without a connection after the first
// visit. scripts/web.sh writes the build's version and file list below; a new build is a new
// sw.js, which the browser finds on the next visit: it fetches the new files into a cache of its
// own, takes over, and drops the old cache, so that the visit after plays the new build.
'use strict';
var VERSION = /*VERSION*/'dev';
var FILES = /*FILES*/[];
var CACHE = 'burrowdash-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Checked with the server, never taken from the browser's HTTP cache unasked: a file the
    // page downloaded a moment ago comes back "not modified" and is not sent again; a new
    // build's files, whose content differs, come whole.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('burrowdash-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The page's address may carry options (?seed=5): the page itself is the one file.
  var url = new URL(req.url);
  var key = req.mode === 'navigate' ? new URL('./', self.location).href : url.origin + url.pathname;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key).then(function (hit) { return hit || fetch(req); });
  }));
});
