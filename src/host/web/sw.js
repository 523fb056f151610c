// The page's service worker: keeps every file of one build of the page in a cache named after the
// build's digest, so that after one visit the page starts with the network off. The web build
// writes `build` (the digest) and `keptFiles` ([name, SHA-256] of each file of the site folder)
// before these lines (offline_files.cmake).
'use strict';

const cachePrefix = 'clavimar-';
const cacheName = cachePrefix + build;
const scope = new URL(self.registration.scope);
const urlOf = (name) => new URL(name, scope).href;
const keptUrls = new Set(keptFiles.map(([name]) => urlOf(name)));
const startPageUrl = urlOf('index.html');
// A take-over that has not come by then is asked again.
const takeOverMillis = 5000;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');

// The host's headers for the file as kept: its own length, and no encoding of a copy sent
// compressed.
function fileHeaders(response) {
  const headers = new Headers(response.headers);
  for (const name of ['Content-Encoding', 'Content-Length', 'Transfer-Encoding']) headers.delete(name);
  return headers;
}

// Each file as this build made it: one that differs (a copy to the host half done) fails the
// install, and the page stays on the build it has. The start page is fetched at the page's own
// address, as a student opens it.
async function keepBuild() {
  const files = await Promise.all(keptFiles.map(async ([name, digest]) => {
    const url = urlOf(name);
    // The browser's own cache is asked first, which a host answers by the file's time; where its
    // copy is another file (one changed within the same second), the host's file itself.
    for (const cache of ['no-cache', 'reload']) {
      const response = await fetch(url === startPageUrl ? scope.href : url, { cache });
      if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
      const bytes = await response.arrayBuffer();
      // Made anew: a response that came by a redirect cannot answer a start of the page. The
      // bytes are the file itself, whether the host sent it gzipped or not.
      if (hex(await crypto.subtle.digest('SHA-256', bytes)) === digest) return [url, new Response(bytes, { headers: fileHeaders(response) })];
    }
    throw new Error(name + ' is not the file of this build');
  }));
  const cache = await caches.open(cacheName);
  try {
    for (const [url, response] of files) await cache.put(url, response);
  } catch (error) {
    await caches.delete(cacheName);
    throw error;
  }
}

self.addEventListener('install', (event) => event.waitUntil(keepBuild()));

self.addEventListener('activate', (event) => event.waitUntil((async () => {
  for (const name of await caches.keys())
    if (name.startsWith(cachePrefix) && name !== cacheName) await caches.delete(name);
})()));

// The page's start asks a waiting newer build to take over (startPage).
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

// Answers a start while the newer build takes over: it starts again once the newer build is the
// page's worker. A start asked at once would wait for that in the browser, which lets the newer
// build take over only when this one has no start to answer: on a busy computer, never.
const takingOver = `<!DOCTYPE html><script>
const workers = navigator.serviceWorker, again = () => location.reload();
workers.addEventListener('controllerchange', again);
workers.getRegistration().then((registration) => { if (!registration || !registration.waiting) again(); }, again);
setTimeout(again, ${takeOverMillis});
</script>`;

// A start of the page. Where a newer build is kept and waits, and no other page of this one is
// open, the newer build takes over and the page starts again on it, so that it never runs on
// files of two builds.
async function startPage(request) {
  const waiting = self.registration.waiting;
  if (waiting && (await self.clients.matchAll({ type: 'window' })).length <= 1) {
    waiting.postMessage('take over');
    return new Response(takingOver, { headers: { 'Content-Type': 'text/html; charset=utf-8' } });
  }
  const kept = await (await caches.open(cacheName)).match(startPageUrl);
  return kept || fetch(request);
}

async function keptFile(request) {
  const kept = await (await caches.open(cacheName)).match(request, { ignoreSearch: true });
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  // The page's own address, with the program's words after `?` or without.
  if (request.mode === 'navigate') {
    if (url.href === scope.href || url.href === startPageUrl) event.respondWith(startPage(request));
  } else if (keptUrls.has(url.href)) {
    event.respondWith(keptFile(request));
  }
});
