// The loading bar at the top of the page: what the page still fetches, the program's files first
// (till the first picture) and then the synth's with its soundfont. It shows only where loading
// takes a while, on a slow connection, and goes once both are in, or could not be had.
//   clavimarPage.loading.expect(stage, names)   a stage ('program', 'synth') and the files it fetches
//   clavimarPage.loading.expect(stage, names, { background: true })   one the bar does not show
//                                                (the whole soundfont, after the synth is ready)
//   clavimarPage.loading.watch(stage, name, response)   counts a response's bytes as they come
//   clavimarPage.loading.got(stage, name)       a file that came whole (a script)
//   clavimarPage.loading.end(stage), .after(stage)   the stage done; a promise of that
//   clavimarPage.loaded                          a promise: every stage expected has ended
'use strict';

(function () {
  const page = window.clavimarPage;
  // A page that loads quicker than this never shows the bar.
  const showAfterMillis = 500;
  const megabyte = 1000000;
  const stageWords = { program: 'Loading Clavimar', synth: 'Loading the sound' };

  const stages = new Map();   // name → { files: Map(name → file), ended, background, resolve, promise }
  const listeners = [];
  let sizes = null;           // the build's sizes.json: each file's bytes, as it is, not as sent
  let shown = false;
  let drawing = false;

  // The files' sizes, for a host that sends them compressed (whose lengths are the compressed
  // ones): without them such a file's share is unknown till it is in.
  fetch('sizes.json').then((response) => (response.ok ? response.json() : null)).then((json) => {
    sizes = json && typeof json === 'object' ? json : null;
    draw();
  }, () => {});

  function stageOf(name) {
    if (!stages.has(name)) {
      let resolve;
      const promise = new Promise((done) => (resolve = done));
      stages.set(name, { files: new Map(), ended: false, background: false, resolve, promise });
    }
    return stages.get(name);
  }

  function fileOf(stage, name) {
    const files = stageOf(stage).files;
    if (!files.has(name)) files.set(name, { received: 0, length: null, whole: false });
    return files.get(name);
  }

  // Bytes in and bytes in all, of a stage; all is null while a file's size is unknown.
  function measure(stage) {
    let received = 0, total = 0;
    for (const [name, file] of stage.files) {
      const size = sizes && Number.isFinite(sizes[name]) ? sizes[name] : file.length;
      if (size === null) {
        total = null;
        received += file.received;
      } else {
        received += file.whole ? size : Math.min(file.received, size);
        if (total !== null) total += size;
      }
    }
    return { received, total };
  }

  const loading = {
    expect(stage, names = [], { background = false } = {}) {
      stageOf(stage).background = background;
      for (const name of names) fileOf(stage, name);
      draw();
    },

    // Reads a copy of the response's body alongside its reader, counting; the response itself
    // goes on untouched (a program's compiled code stays in the browser's cache by its address).
    watch(stage, name, response) {
      const file = fileOf(stage, name);
      file.received = 0;
      file.whole = false;
      const length = Number(response.headers.get('Content-Length'));
      // A length of the bytes as sent: of the file itself only where it went as it is.
      if (!response.headers.get('Content-Encoding') && length > 0) file.length = length;
      if (!response.body || !response.clone) return;
      const reader = response.clone().body.getReader();
      const read = () => reader.read().then(({ done, value }) => {
        if (done) return loading.got(stage, name);
        file.received += value.byteLength;
        draw();
        return read();
      }, () => {});
      read();
    },

    got(stage, name) {
      fileOf(stage, name).whole = true;
      draw();
    },

    end(stage) {
      const entry = stageOf(stage);
      if (entry.ended) return;
      entry.ended = true;
      entry.resolve();
      draw();
      if ([...stages.values()].every((each) => each.ended)) allLoaded();
    },

    after(stage) { return stageOf(stage).promise; },

    // The stage's share in, 0 to 1, or null while unknown; and the bytes.
    progress(stage) {
      const { received, total } = measure(stageOf(stage));
      return { share: total ? Math.min(received / total, 1) : null, received, total };
    },

    // listen(fn): fn(stage) whenever a stage's share changes.
    listen(listener) { listeners.push(listener); },
  };
  page.loading = loading;

  let allLoaded;
  page.loaded = new Promise((resolve) => (allLoaded = resolve));

  // --- The bar ---

  function bar() {
    let element = document.getElementById('loading');
    if (!element) {
      element = document.createElement('div');
      element.id = 'loading';
      document.body.prepend(element);
    }
    if (!element.firstChild) {
      element.setAttribute('role', 'progressbar');
      element.setAttribute('aria-valuemin', '0');
      element.setAttribute('aria-valuemax', '100');
      element.innerHTML = '<span class="loading-fill"></span><span class="loading-words"></span>';
    }
    return element;
  }

  function words(stage, { share, received, total }) {
    const what = stageWords[stage] || 'Loading';
    if (stage === 'synth') {
      const mb = (bytes) => (bytes / megabyte).toFixed(1);
      return what + ': ' + mb(received) + (total ? ' of ' + mb(total) : '') + ' MB';
    }
    return what + (share === null ? '\u2026' : ': ' + Math.floor(share * 100) + ' %');
  }

  function draw() {
    if (drawing) return;
    drawing = true;
    // Once a frame at most: the bytes come in many small parts.
    (document.hidden ? (fn) => setTimeout(fn, 0) : requestAnimationFrame)(() => {
      drawing = false;
      render();
    });
  }

  function render() {
    // The program's stage first, whichever was named first.
    const waiting = [...stages.entries()].sort(([a], [b]) => (b === 'program') - (a === 'program'))
      .find(([, stage]) => !stage.ended && !stage.background);
    listeners.forEach((listener) => waiting && listener(waiting[0]));
    if (!waiting) {
      if (shown) bar().hidden = true;
      shown = false;
      return;
    }
    if (!shown && performance.now() < showAfterMillis) return;
    const [stage] = waiting;
    const progress = loading.progress(stage);
    const element = bar();
    shown = true;
    element.hidden = false;
    element.dataset.stage = stage;
    element.setAttribute('aria-label', stageWords[stage] || 'Loading');
    // Each stage fills the bar from nothing: the first picture is the program's end.
    const percent = progress.share === null ? null : Math.floor(progress.share * 100);
    if (percent === null) element.removeAttribute('aria-valuenow');
    else element.setAttribute('aria-valuenow', String(percent));
    element.classList.toggle('unknown', percent === null);
    element.querySelector('.loading-fill').style.width = (percent === null ? 100 : percent) + '%';
    element.querySelector('.loading-words').textContent = words(stage, progress);
  }

  // The bar shows at its time even when no byte came meanwhile.
  setTimeout(draw, showAfterMillis);
})();
