// Keeps the page for starts with the network off: registers its service worker (sw.js) where a
// browser allows one, on an https address or this computer's own, and says nothing where not.
'use strict';

(function () {
  if (!('serviceWorker' in navigator) || !window.isSecureContext || !/^https?:$/.test(location.protocol)) return;
  const register = async () => {
    try {
      const registration = await navigator.serviceWorker.register('sw.js');
      // A kept page asks at once whether a newer build is there, for its next start.
      if (registration.active) await registration.update();
    } catch (error) {
      // Offline, or the host serves no worker: the page runs as it is.
      console.info('Clavimar: no newer build looked for (' + (error.message || error.name) + ')');
    }
  };
  // After the page's own loading, the program's and the synth's files (loading.js), which the
  // worker's copies of them would otherwise share the network with; the worker then finds most of
  // them in the browser's cache.
  const loaded = new Promise((resolve) => {
    if (document.readyState === 'complete') resolve();
    else window.addEventListener('load', resolve, { once: true });
  });
  Promise.all([loaded, window.clavimarPage && window.clavimarPage.loaded]).then(register);
})();
