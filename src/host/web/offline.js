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
  // After the page's own loading, which it would otherwise share the network with.
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
})();
