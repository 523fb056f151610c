// The page around Clavimar's program: the canvas, the keys and the mouse, Web MIDI, drive C: in
// the browser's storage, the lines about what is connected, and the end. The program (clavimar.js
// and its wasm) calls clavimarPage's methods; the page calls the program's exported functions.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  // Drawn straight to the screen, past the page's compositing: a blink costs the tab far less.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const line = (id) => document.getElementById(id);
  let shown = null;  // the ImageData of the canvas's pixels last handed over

  // A port of this name is a loopback, not a device.
  const throughPort = /through/i;
  // How long the page waits for MIDI access before starting the program without it; access
  // that comes later is taken all the same.
  const midiWaitMillis = 1500;
  // Drive C: in the page's file system (web_page.h's DriveFolder).
  const driveFolder = '/clavimar';

  const page = {
    running: false,
    ended: false,       // ended and waiting for a start the student asks for
    runs: 0,            // the program's starts in this page: each end of its own starts it again
    practising: false,  // a practice is on show and not yet kept: leaving would end it early
    refusal: null,      // the word that stopped the start, and what is wrong with it
    startNow: null,
    frames: 0,          // pictures handed to the canvas, for the tests and benchmarks
    framesBeforeRun: 0,
    runFrameAt: null,   // the first picture of the run under way
    midiAccess: null,
    input: null,
    output: null,
    storageWorks: true,
    // What the page's other parts (its scripts loaded after this one) listen to: each message the
    // program sends, each message the student plays (the input port and the page's own keys),
    // each change of the ports in use, the program's start, its first picture and its end, each
    // change to drive C: kept, and each change of why the strip is hidden. Before each start the
    // page's parts may change the words it starts with ('starting'); after each copy of drive C:
    // that the browser's storage took ('stored').
    listeners: { sent: [], heard: [], ports: [], starting: [], started: [], ended: [], drive: [], shown: [], stored: [], strip: [] },
    driveFolder,
    listen(what, listener) { page.listeners[what].push(listener); },
    // Words the page's parts add to the command line before the program starts.
    startWords: [],
    // The names of the ports the student chose, taken whenever they are there; else the first device.
    preferredInput: null,
    preferredOutput: null,

    // --- What the program asks of the page ---

    putPixels(heap, pointer, width, height, x, y, w, h) {
      if (canvas.width !== width || canvas.height !== height) return;
      // The canvas's pixels seen in place in the program's memory, kept while they stay there, so
      // that a frame makes no garbage; a part (a blink's few cells) is handed over from them alone.
      if (!shown || shown.data.buffer !== heap.buffer || shown.data.byteOffset !== pointer ||
          shown.width !== width || shown.height !== height)
        shown = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4), width, height);
      if (w === width && h === height) context.putImageData(shown, 0, 0);
      else context.putImageData(shown, 0, 0, x, y, w, h);
      page.lastFrameAt = performance.now();
      if (!page.frames) {
        page.firstFrameAt = page.lastFrameAt;
        setTimeout(() => page.listeners.shown.forEach((listener) => listener()), 0);
      }
      if (page.frames === page.framesBeforeRun) page.runFrameAt = page.lastFrameAt;
      page.frames++;
    },

    // Resolves at the next event, or after `millis` (none when negative).
    waitForEvent(millis) {
      return new Promise((resolve) => {
        let timer = null;
        const done = () => {
          if (timer !== null) clearTimeout(timer);
          page.wake = null;
          resolve();
        };
        page.wake = done;
        if (millis >= 0) timer = setTimeout(done, millis);
      });
    },

    sendMidi(bytes) {
      page.listeners.sent.forEach((listener) => listener(bytes));
      if (!page.output) return;
      try {
        page.output.send(bytes);
      } catch (error) {
        say('trouble', 'MIDI output ' + page.output.name + ' refused a message: ' + error.message);
      }
    },

    keepStorage() {
      page.listeners.drive.forEach((listener) => listener());
      if (page.syncing) {
        page.syncAgain = true;
        return;
      }
      page.syncing = true;
      page.syncAgain = false;
      Module.FS.syncfs(false, (error) => {
        page.syncing = false;
        if (error) storageFailed('the last change could not be kept in the browser\'s storage', error);
        if (page.syncAgain) return page.keepStorage();
        if (!error) page.listeners.stored.forEach((listener) => listener());
        const waiting = page.storageWaiters || [];
        page.storageWaiters = [];
        waiting.forEach((resolve) => resolve());
      });
    },

    finishStorage() {
      if (!page.syncing) return Promise.resolve();
      return new Promise((resolve) => (page.storageWaiters = (page.storageWaiters || []).concat(resolve)));
    },

    started() {
      page.running = true;
      page.ended = false;
      page.runs++;
      page.framesBeforeRun = page.frames;
      document.body.classList.remove('ended');
      say('end', '');
      // Asked for while this run was on its way: it gives way to one with the words chosen now.
      if (page.startAsked) Module._clavimar_end_program();
      placeCanvas();
      Module._clavimar_resize(canvas.width, canvas.height);
      page.listeners.started.forEach((listener) => listener());
    },

    heard(bytes) { page.listeners.heard.forEach((listener) => listener(bytes)); },
    outputReachesDevice() { return page.output !== null; },

    sayProgram(text) { say('program', text); },
    sayPianoKeys(text) {
      page.pianoKeysState = text;
      const octaveKeys = text.startsWith('piano keys on') && !(page.touchScreen && page.touchScreen());
      page.keysText = text + (octaveKeys ? ' · PgUp/PgDn octave' : '');
      sayKeys();
    },
    // Why the strip of piano keys is hidden, in the student's words; '' while it shows or is off.
    // Kept in stripWhy, and told to the 'strip' listeners.
    stripWhy: '',
    sayStrip(why) {
      page.stripWhy = why;
      sayKeys();
      if (page.barMessage) page.barMessage('strip', why);
      page.listeners.strip.forEach((listener) => listener(why));
    },
    inputReachesDevice() { return page.input !== null; },

    showEnd(code, lost) {
      page.running = false;
      page.practising = false;
      if (lost) say('trouble', lost.trim().replace(/\n/g, ' '));
      // The program's own end brings its range menu again at once.
      if (code !== 0 || page.refusal) {
        page.ended = true;
        document.body.classList.add('ended');
        say('end', page.refusal ? 'Clavimar did not start: ' + page.refusal.said + '.'
          : 'Clavimar stopped (exit code ' + code + '). Start again to practise once more.');
      }
      page.listeners.ended.forEach((listener) => listener());
      page.loading.end('program');
    },

    // Resolves with the words of the next start: at once after the program's own end, else once
    // the student starts it again.
    nextStart(code) {
      return new Promise((resolve) => {
        page.startNow = () => {
          page.startNow = null;
          page.startAsked = false;
          page.refusal = null;
          page.listeners.starting.forEach((listener) => listener());
          resolve(page.startWords.concat(words()));
        };
        if ((code === 0 && !page.refusal) || page.startAsked) page.startNow();
      });
    },

    // Starts the program again in this page, ending the run under way first; after a crash the
    // page is loaded again.
    startAgain() {
      if (page.aborted) return location.reload();
      if (page.startNow) return page.startNow();
      page.startAsked = true;
      if (page.running) Module._clavimar_end_program();
      page.poke();
    },

    refused(word, said) { page.refusal = { word, said }; },

    // --- Events for the program ---

    poke() {
      if (page.wake) page.wake();
    },
  };
  window.clavimarPage = page;

  // The bar (bar.js) shows each line and keeps its one status line current.
  function say(id, text) {
    if (page.sayLine) page.sayLine(id, text);
    else if (line(id)) line(id).textContent = text;
  }
  // Where the student plays without a MIDI keyboard: the strip on a touch screen.
  const playHere = () => (page.touchScreen && page.touchScreen() ? 'play on the strip' : 'play on the letter rows');
  function sayKeys() { say('keys', [page.keysText, page.stripWhy].filter((text) => text).join(' · ')); }

  function storageFailed(what, error) {
    page.storageWorks = false;
    // Where the browser's storage fails to open, emscripten's storage code reports a fault of its
    // own (a TypeError) in place of the browser's reason: that says nothing to the user.
    const why = error && !(error instanceof TypeError) ? ' (' + (error.message || error.name || error) + ')' : '';
    say('trouble', 'Storage: ' + what + why + '; the practice goes on.');
  }

  // --- The canvas: 4:3, as large as fits, in whole device pixels ---

  function placeCanvas() {
    const box = line('screen');
    const ratio = window.devicePixelRatio || 1;
    const across = Math.floor(Math.min(box.clientWidth, (box.clientHeight * 4) / 3) * ratio);
    let width = Math.max(across, 4);
    let height = Math.max(Math.floor((width * 3) / 4), 3);
    // The program lays out the picture on show and the strip of piano keys (strip.js) under it:
    // [width, height], or null before it runs.
    const fitted = page.fitCanvas &&
      page.fitCanvas(Math.floor(box.clientWidth * ratio), Math.floor(box.clientHeight * ratio), ratio);
    if (fitted) [width, height] = fitted;
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    sizeCanvas(width, height);
    // The program takes a layout of the same size without a resize.
    page.poke();
  }

  // The canvas's backing store takes the device pixels it covers, so every one is drawn once.
  function sizeCanvas(width, height) {
    if (canvas.width === width && canvas.height === height && page.sized) return;
    canvas.width = width;
    canvas.height = height;
    page.sized = true;
    if (page.running) Module._clavimar_resize(width, height);
    page.poke();
  }

  page.placeCanvas = placeCanvas;

  // Where a pointer event points, in the canvas's device pixels (the strip's and the taps' points).
  page.canvasPoint = (event) => {
    const box = canvas.getBoundingClientRect();
    if (!box.width || !box.height) return [-1, -1];
    return [Math.floor(((event.clientX - box.left) * canvas.width) / box.width),
      Math.floor(((event.clientY - box.top) * canvas.height) / box.height)];
  };
  new ResizeObserver(placeCanvas).observe(line('screen'));
  try {
    new ResizeObserver((entries) => {
      const size = entries[0].devicePixelContentBoxSize && entries[0].devicePixelContentBoxSize[0];
      // Only a pixel's rounding apart: an emulated phone reports its CSS pixels here.
      const near = (a, b) => Math.abs(a - b) <= 2;
      if (size && near(size.inlineSize, canvas.width) && near(size.blockSize, canvas.height))
        sizeCanvas(size.inlineSize, size.blockSize);
    }).observe(canvas, { box: 'device-pixel-content-box' });
  } catch (error) {
    // Without device-pixel boxes the size from the ratio stands.
  }
  const watchRatio = () =>
    matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)').addEventListener('change', () => {
      placeCanvas();
      watchRatio();
    }, { once: true });
  watchRatio();

  // --- Keys and mouse ---

  // Keys the program uses, kept from the browser even where the program has no use for them now.
  const keptKeys = new Set(['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'ArrowUp',
    'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Backspace', 'Tab', 'Enter', 'Escape', ' ', 'PageUp',
    'PageDown', 'Home', 'End']);

  function modifiers(event, repeat) {
    // AltGr types characters on many layouts: it is neither Ctrl nor the PC's Alt.
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey && !altGraph ? 2 : 0) | (event.altKey && !altGraph ? 4 : 0) |
      (repeat ? 8 : 0);
  }

  function key(event, down) {
    if (!page.running || event.metaKey || event.isComposing) return;
    // A control's keys are its own (access.js says which are the program's).
    if (page.keyForProgram ? !page.keyForProgram(event, down) :
      event.target instanceof Element && event.target.matches('input, select, textarea, button')) return;
    const taken = page.sendKey(event.key, event.code, modifiers(event, event.repeat), down);
    if (taken || (keptKeys.has(event.key) && !event.ctrlKey)) event.preventDefault();
  }

  // A key for the program by its KeyboardEvent key and code, pressed or let go: the page's keys
  // and the on-screen keys (touch.js) alike. Gives whether the program took it.
  page.sendKey = (name, code, bits, down) => {
    // Called straight, the strings on the program's stack for the call: while the program waits,
    // ccall would hand back a promise rather than whether the program took the key.
    const stack = Module.stackSave();
    const taken = (down ? Module._clavimar_key_down : Module._clavimar_key_up)(
      Module.allocateUTF8OnStack(name), Module.allocateUTF8OnStack(code), bits);
    Module.stackRestore(stack);
    page.poke();
    return taken;
  };
  window.addEventListener('keydown', (event) => key(event, true), true);
  window.addEventListener('keyup', (event) => key(event, false), true);
  window.addEventListener('blur', () => {
    if (page.running) Module._clavimar_keys_lost();
  });

  const buttonBits = [1, 4, 2];  // the browser's left, middle, right as the PC mouse's bits
  canvas.addEventListener('pointermove', (event) => {
    if (!page.running || !event.movementY) return;
    Module._clavimar_mouse_move(event.movementY * (window.devicePixelRatio || 1));
    page.poke();
  });
  const button = (down) => (event) => {
    if (!page.running || event.pointerType === 'touch' || !buttonBits[event.button]) return;
    Module._clavimar_mouse_button(buttonBits[event.button], down ? 1 : 0);
    if (down) canvas.focus();
    event.preventDefault();
    page.poke();
  };
  canvas.addEventListener('pointerdown', button(true));
  canvas.addEventListener('pointerup', button(false));
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  line('piano-keys').addEventListener('click', () => {
    if (page.running) Module._clavimar_toggle_piano_keys();
    if (page.backToScreen) page.backToScreen();
    else canvas.focus();
    page.poke();
  });
  line('end').addEventListener('click', () => {
    page.startAgain();
    canvas.focus();
  });

  // --- Web MIDI ---

  function midiLine() {
    const input = page.input ? 'MIDI input from ' + page.input.name : 'no MIDI input';
    const output = page.output ? 'answers on ' + page.output.name : 'no MIDI output';
    say('midi', input + ', ' + output + (page.input ? '' : ': ' + playHere()));
  }

  function firstDevice(ports, preferred) {
    for (const port of ports.values())
      if (port.state !== 'disconnected' && preferred && port.name === preferred) return port;
    for (const port of ports.values())
      if (port.state !== 'disconnected' && !throughPort.test(port.name || '')) return port;
    return null;
  }

  function received(event) {
    if (!page.running) return;
    for (const byte of event.data) Module._clavimar_midi_in(byte);
    page.poke();
  }

  // Takes the chosen port, or else the first device, of each kind, at the start and whenever a
  // port comes or goes.
  function choosePorts() {
    const input = firstDevice(page.midiAccess.inputs, page.preferredInput);
    if (input !== page.input) {
      if (page.input) page.input.onmidimessage = null;
      page.input = input;
      if (input) input.onmidimessage = received;
    }
    page.output = firstDevice(page.midiAccess.outputs, page.preferredOutput);
    midiLine();
    page.listeners.ports.forEach((listener) => listener());
  }

  // After the student chose another port.
  page.choosePorts = () => {
    if (!page.midiAccess) return;
    choosePorts();
    page.poke();
  };

  async function startMidi() {
    if (!navigator.requestMIDIAccess) {
      page.midiRefused = true;
      say('midi', 'This browser has no Web MIDI: ' + playHere() + '.');
      return;
    }
    let access;
    try {
      access = await navigator.requestMIDIAccess({ sysex: false });
    } catch (error) {
      page.midiRefused = true;
      say('midi', 'MIDI was not allowed (' + (error.message || error.name) + '): ' + playHere() + '.');
      return;
    }
    page.midiAccess = access;
    access.onstatechange = () => {
      choosePorts();
      page.poke();
    };
    choosePorts();
  }

  // --- Drive C: in the browser's storage, loaded before the program starts ---

  function mountStorage() {
    const FS = Module.FS;
    FS.mkdir(driveFolder);
    try {
      FS.mount(FS.filesystems.IDBFS, {}, driveFolder);
    } catch (error) {
      storageFailed('the browser\'s storage cannot be used, so nothing is kept after this page closes', error);
      return;
    }
    Module.addRunDependency('storage');
    FS.syncfs(true, (error) => {
      if (error) storageFailed('the browser\'s storage cannot be read, so nothing is kept after this page closes', error);
      Module.removeRunDependency('storage');
    });
  }

  // The address's words (?FOCUS&--adapter=ega) are the command line.
  page.addressWords = words;
  function words() {
    return location.search.slice(1).split('&').filter((word) => word).map((word) => decodeURIComponent(word.replace(/\+/g, ' ')));
  }

  // The program's code, its bytes counted for the loading bar as they come.
  function instantiate(imports, receive) {
    const file = 'clavimar.wasm';
    const compiled = async () => {
      if (WebAssembly.instantiateStreaming) {
        const response = await fetch(file, { credentials: 'same-origin' });
        page.loading.watch('program', file, response);
        try {
          return (await WebAssembly.instantiateStreaming(response, imports)).instance;
        } catch (error) {
          // A host that sends it as another type: compiled from its bytes.
          console.warn('clavimar.wasm compiled from its bytes: ' + (error.message || error));
        }
      }
      const response = await fetch(file, { credentials: 'same-origin' });
      if (!response.ok) throw new Error(file + ': ' + response.status + ' ' + response.statusText);
      page.loading.watch('program', file, response);
      return (await WebAssembly.instantiate(await response.arrayBuffer(), imports)).instance;
    };
    compiled().then((instance) => receive(instance), (error) => {
      say('trouble', 'Clavimar\'s program could not be loaded (' + (error.message || error) + ').');
      page.loading.end('program');
    });
    return {};
  }

  async function start() {
    placeCanvas();
    const waited = new Promise((resolve) => setTimeout(resolve, midiWaitMillis));
    // The program's files come while the browser asks about MIDI: the program starts once it has
    // answered, or the wait is over.
    const midiSettled = Promise.race([startMidi(), waited]).then(() => {
      if (!page.midiAccess && !page.midiRefused) say('midi', 'Waiting for MIDI access; ' + playHere() + ' meanwhile.');
    });
    const waitForMidi = () => {
      Module.addRunDependency('midi');
      midiSettled.then(() => Module.removeRunDependency('midi'));
    };
    page.loading.expect('program', ['clavimar.js', 'clavimar.wasm']);
    page.listen('shown', () => page.loading.end('program'));
    window.Module = {
      arguments: page.startWords.concat(words()),
      preRun: [mountStorage, waitForMidi],
      instantiateWasm: instantiate,
      print(text) { console.log(text); },
      printErr(text) { console.warn(text); },
      onAbort(what) {
        page.running = false;
        page.aborted = true;
        document.body.classList.add('ended');
        say('trouble', 'Clavimar stopped: ' + what);
        page.loading.end('program');
      },
    };
    const script = document.createElement('script');
    script.src = 'clavimar.js';
    script.onload = () => page.loading.got('program', 'clavimar.js');
    script.onerror = () => {
      say('trouble', 'Clavimar\'s program could not be loaded.');
      page.loading.end('program');
    };
    document.body.appendChild(script);
    canvas.focus();
  }

  // The page's other scripts, after this one, are in before it starts.
  document.addEventListener('DOMContentLoaded', start);
})();
