// Nothing lost: the practice under way is kept in the browser's storage after each answer (the
// host gives its lines as the exit chain would add them), so that a reload, a closed tab, a page
// left or a crash adds it to the history, ended early, at the next start in any page. Leaving
// mid-practice asks first. A start refused for a word of the address offers a start without it.
'use strict';

(function () {
  const page = window.clavimarPage;
  const element = (id) => document.getElementById(id);
  const prefix = 'clavimar.practice.';
  const pageId = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  // Without Web Locks (a page not served securely) a page's copies are its own while it says it
  // lives, this often; longer silent, or gone by its own word, and they are left.
  const aliveEvery = 10000, aliveFor = 60000;
  const locks = navigator.locks;
  const lockOf = (id) => 'clavimar.page.' + id;
  // Held as long as this page lives: the browser lets go of it when the page goes, however it goes
  // (a crash too), and the page itself as it is hidden for good or kept aside.
  let letGo = null;
  const holdLock = () => {
    if (locks && !letGo) locks.request(lockOf(pageId), () => new Promise((resolve) => (letGo = resolve))).catch(() => {});
  };
  holdLock();

  // Synchronous storage that outlives the tab; where the browser refuses it, nothing is kept.
  const storage = {
    get(key) {
      try { return JSON.parse(localStorage.getItem(key)); } catch (error) { return null; }
    },
    set(key, value) {
      try { localStorage.setItem(key, JSON.stringify(value)); } catch (error) { /* kept for this page alone */ }
    },
    remove(key) {
      try { localStorage.removeItem(key); } catch (error) { /* nothing to remove */ }
    },
    keys() {
      try { return Object.keys(localStorage).filter((key) => key.startsWith(prefix)); } catch (error) { return []; }
    },
  };

  // Copies that go once the browser's storage holds drive C: as the program left it.
  let dropping = [];
  function dropOnceStored(keys) {
    if (page.syncing) dropping = dropping.concat(keys);
    else keys.forEach(storage.remove);
  }
  page.listen('stored', () => {
    dropping.forEach(storage.remove);
    dropping = [];
  });

  // One copy a run, so that a new run's copy never goes with the last one's.
  const runKey = () => prefix + pageId + '.' + page.runs;
  page.keepPractice = (practice) => storage.set(runKey(), { ...practice, owner: pageId, alive: Date.now() });
  page.dropPractice = () => dropOnceStored([runKey()]);

  const ownedHere = () => storage.keys().filter((key) => {
    const copy = storage.get(key);
    return copy && copy.owner === pageId;
  });
  function markOwn(change) {
    for (const key of ownedHere()) storage.set(key, { ...storage.get(key), ...change });
  }
  if (!locks) setInterval(() => markOwn({ alive: Date.now() }), aliveEvery);
  // Said at once, in the storage itself: the next page may start before the browser lets go of
  // the lock.
  window.addEventListener('pagehide', () => {
    markOwn({ left: true });
    if (letGo) letGo();
    letGo = null;
  });
  // Back from the browser's page cache: unless another page took the practice meanwhile (it is
  // in the history then, ended early), it goes on here.
  window.addEventListener('pageshow', (event) => {
    if (!event.persisted) return;
    const mine = storage.get(runKey());
    if (mine && mine.owner !== pageId) {
      page.practising = false;
      location.reload();
      return;
    }
    markOwn({ left: false, alive: Date.now() });
    holdLock();
  });

  // The copies whose pages went, each taken for this page first, so that no other page that
  // starts meanwhile adds it too.
  async function takeLeft() {
    const held = locks ? new Set(((await locks.query()).held || []).map((lock) => lock.name)) : null;
    const left = [];
    for (const key of storage.keys()) {
      const copy = storage.get(key);
      if (!copy || typeof copy.started !== 'string' || typeof copy.history !== 'string') {
        storage.remove(key);
        continue;
      }
      const gone = copy.owner !== pageId &&
        (copy.left || (held ? !held.has(lockOf(copy.owner)) : !(Date.now() - copy.alive < aliveFor)));
      if (!gone) continue;
      storage.set(key, { ...copy, owner: pageId, alive: Date.now(), left: false, taken: true });
      left.push(key);
    }
    return left;
  }
  let taken = [];
  page.leftPractices = async () => {
    try {
      taken = locks ? await locks.request('clavimar.practice-copies', takeLeft) : await takeLeft();
    } catch (error) {
      taken = [];
    }
    return taken.map((key) => storage.get(key));
  };
  page.leftAdded = () => {
    dropOnceStored(taken);
    taken = [];
  };

  page.sayTrouble = (lines) => { element('trouble').textContent = lines.trim().replace(/\n/g, ' '); };

  // --- Leaving mid-practice ---

  window.addEventListener('beforeunload', (event) => {
    if (!page.practising) return;
    event.preventDefault();
    event.returnValue = '';
  });

  // --- A start refused for a word of the address ---

  const refused = element('refused'), without = element('start-without');
  const addressParts = () => location.search.slice(1).split('&').filter((part) => part);
  const decoded = (part) => {
    try { return decodeURIComponent(part.replace(/\+/g, ' ')); } catch (error) { return part; }
  };

  // A word of the practice words the page keeps is dropped by the controls: a start again then
  // runs without it. One of the address would be refused again, so it goes from the address.
  let dropped = null;
  page.listen('ended', () => {
    if (!page.refusal) return;
    const word = page.refusal.word;
    dropped = addressParts().some((part) => decoded(part) === word) ? word : null;
    element('refused-why').textContent = 'Clavimar did not start: ' + page.refusal.said + '.';
    without.textContent = dropped === null ? 'Start again' : 'Start without ' + word;
    refused.hidden = false;
    element('end').style.display = dropped === null ? '' : 'none';
    without.focus();
  });
  page.listen('starting', () => {
    refused.hidden = true;
    element('end').style.display = '';
  });

  without.addEventListener('click', () => {
    const parts = addressParts();
    const at = parts.findIndex((part) => decoded(part) === dropped);
    if (at >= 0) parts.splice(at, 1);
    history.replaceState(history.state, '', location.pathname + (parts.length ? '?' + parts.join('&') : '') + location.hash);
    page.startAgain();
    element('canvas').focus();
  });
})();
