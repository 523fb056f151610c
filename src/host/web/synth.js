// The page's built-in synth: FluidSynth (js-synthesizer's wasm) with a General MIDI soundfont plays
// what the program sends and the notes the student plays, as the desktop's synth does.
// clavimarPage.synthMode: 'auto' plays while no output port reaches a device, 'on' plays
// anyway, 'off' never. clavimarPage.synthState() says in a few words what plays the answers.
// Its files load after the program's first picture, so that they never hold the program up. It
// starts on a small soundfont (the piano and the answers' drum kit, a tenth of the whole) and
// takes the whole one in the background, between two notes, once that has come.
'use strict';

(function () {
  const page = window.clavimarPage;
  const soundFontFile = 'default-GM.sf2';
  // The build cuts it from the whole one: the start-up piano and the standard drum kit.
  const firstSoundFontFile = 'start-GM.sf2';
  // As the desktop's synth: dry and at once, loud enough for a few notes at a time.
  const settings = { initialGain: 0.8, polyphony: 128, reverbActive: false, chorusActive: false };
  const drumChannel = 9;
  // Nothing renders once every voice has been silent this long; the next note starts it again.
  const quietMillis = 3000;
  // Once a gesture started it, the sound may start again at any note: it rests till then.
  const startedMillis = 200;
  // Where the synth renders on the page's own thread, in blocks of this many frames.
  const scriptFrames = 512;
  // Seconds: the browser gives its smallest buffer for any hint below it.
  const smallestBuffer = 0;
  // Messages that set a channel up (programs, controllers) kept while the soundfont loads.
  const keptMax = 1024;
  const modes = ['auto', 'on', 'off'];
  // The loading's share in the state's words, in steps of this many percent.
  const loadingStep = 10;
  // The whole soundfont goes in once nothing has sounded for this long: taking it in holds the
  // synth up for a moment, which would break a note that sounds.
  const swapQuietMillis = 400;
  const swapRetryMillis = 250;

  const sound = {
    context: null,
    output: null,     // the node whose sound goes to the speakers
    synth: null,
    worklet: false,   // renders on the audio thread (an AudioWorklet)
    ready: false,     // a soundfont is in the synth
    readyAt: null,    // when it was, for the benchmarks
    whole: false,     // the whole soundfont is in, not only the first
    wholeAt: null,    // when it was
    wholeTook: null,  // milliseconds the synth took to take it in, held up meanwhile
    started: false,   // the browser let the sound start
    failed: '',       // why the synth cannot play, in a few words
    kept: [],
    audible: false,
    quietTimer: null,
    lastNoteAt: -Infinity,
  };
  page.sound = sound;

  // --- The mode, read at each message; set by the page's controls ---

  let mode = modes.includes(page.synthMode) ? page.synthMode : 'auto';
  Object.defineProperty(page, 'synthMode', {
    configurable: true,
    enumerable: true,
    get() { return mode; },
    set(value) {
      mode = modes.includes(value) ? value : 'auto';
      changed();
    },
  });

  const wanted = () => mode === 'on' || (mode === 'auto' && !page.outputReachesDevice());

  page.synthState = function () {
    if (page.outputReachesDevice()) return 'answers on ' + page.output.name;
    if (mode === 'off') return 'silent: synth off';
    if (sound.failed) return 'silent: ' + sound.failed;
    if (!sound.ready) {
      const percent = Math.floor((page.loading.progress('synth').share * 100) / loadingStep) * loadingStep;
      return 'silent: synth loading' + (percent > 0 ? ' ' + percent + ' %' : '');
    }
    if (!sound.started) return 'silent: sound starts at your first key or click';
    return 'answers on the built-in synth';
  };

  // listen('sound', fn): fn() whenever synthState() says something else.
  page.listeners.sound = [];
  let saidState = null;
  function changed() {
    const audible = wanted();
    // As on the desktop: a synth that stops playing lets go of its notes at once.
    if (sound.audible && !audible && sound.ready) sound.synth.midiAllSoundsOff();
    sound.audible = audible;
    const state = page.synthState();
    if (state === saidState) return;
    saidState = state;
    soundLine().textContent = state.startsWith('silent: sound starts') ? 'Sound starts at your first key or click.' : 'Sound: ' + state;
    page.listeners.sound.forEach((listener) => listener());
  }

  function soundLine() {
    let line = document.getElementById('sound');
    if (!line) {
      line = document.createElement('p');
      line.id = 'sound';
      const lines = document.getElementById('lines');
      lines.insertBefore(line, document.getElementById('trouble'));
    }
    return line;
  }

  // --- Messages ---

  function play(bytes) {
    if (sound.failed || !bytes.length) return;
    const audible = wanted();
    if (audible !== sound.audible) changed();
    const status = bytes[0], kind = status & 0xF0, channel = status & 0x0F, velocity = bytes[2] & 0x7F;
    const noteOn = kind === 0x90 && velocity > 0;
    const noteOff = kind === 0x80 || (kind === 0x90 && velocity === 0);
    // A General MIDI drum rings out whatever the note-off: the program ends its answer sounds'
    // notes at once.
    if (noteOff && channel === drumChannel) return;
    // A note from before the first gesture would sound, late, when the sound starts.
    if (noteOn && (!audible || !sound.started)) return;
    if (!sound.ready) {
      if (!noteOn && !noteOff && sound.kept.length < keptMax) sound.kept.push(bytes);
      return;
    }
    if (noteOn) wake();
    deliver(bytes);
  }

  function deliver(bytes) {
    const synth = sound.synth, status = bytes[0], channel = status & 0x0F;
    const data1 = bytes[1] & 0x7F, data2 = bytes[2] & 0x7F;
    switch (status & 0xF0) {
      case 0x80: return synth.midiNoteOff(channel, data1);
      case 0x90: return data2 ? synth.midiNoteOn(channel, data1, data2) : synth.midiNoteOff(channel, data1);
      case 0xA0: return synth.midiKeyPressure(channel, data1, data2);
      case 0xB0: return synth.midiControl(channel, data1, data2);
      case 0xC0: return synth.midiProgramChange(channel, data1);
      case 0xD0: return synth.midiChannelPressure(channel, data1);
      case 0xE0: return synth.midiPitchBend(channel, data1 | (data2 << 7));
    }
    if (status === 0xF0 && bytes.length >= 2 && bytes[bytes.length - 1] === 0xF7) synth.midiSysEx(bytes.slice(1, -1));
    else if (status === 0xFF) synth.midiSystemReset();
  }

  page.listen('sent', play);
  // While the microphone listens the student hears their own instrument: the synth plays only
  // what the program sends.
  page.listen('heard', (bytes) => {
    if (!page.listening || (bytes[0] & 0xF0) !== 0x90 || !(bytes[2] & 0x7F)) play(bytes);
  });
  page.listen('ports', changed);

  // --- Rendering only while something sounds ---

  function wake() {
    sound.lastNoteAt = performance.now();
    // Suspended here when quiet; interrupted by the system (a call on a phone).
    if (sound.started && ['suspended', 'interrupted'].includes(sound.context.state)) sound.context.resume();
    waitForQuiet();
  }

  function waitForQuiet(millis = quietMillis) {
    if (sound.quietTimer === null) sound.quietTimer = setTimeout(checkQuiet, millis);
  }

  function checkQuiet() {
    sound.quietTimer = null;
    const since = performance.now() - sound.lastNoteAt;
    if (since < quietMillis) return waitForQuiet(quietMillis - since);
    // A held note or a long release: looked at again in a moment.
    if (sound.synth && sound.synth.isPlaying()) return waitForQuiet(1000);
    if (sound.context.state === 'running') sound.context.suspend();
  }

  // --- Start: the context at once, so that the first gesture can start it ---

  function loadScript(file) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = file;
      script.onload = () => {
        page.loading.got('synth', file);
        resolve();
      };
      script.onerror = () => reject(new Error(file + ' could not be loaded'));
      document.head.appendChild(script);
    });
  }

  // FluidSynth on the page's thread, with a Module of its own: the program's is window.Module.
  async function loadFluidSynthHere() {
    const response = await fetch('libfluidsynth.js');
    if (!response.ok) throw new Error('libfluidsynth.js: ' + response.status);
    page.loading.watch('synth', 'libfluidsynth.js', response);
    const fluidModule = new Function('Module', (await response.text()) + '\nreturn Module;')({});
    JSSynth.Synthesizer.initializeWithFluidSynthModule(fluidModule);
    await JSSynth.waitForReady();
  }

  async function makeSynth(context) {
    await loadScript('js-synthesizer.js');
    // An AudioWorklet only in a secure context (https, localhost): elsewhere the page's thread.
    if (context.audioWorklet && window.AudioWorkletNode) {
      await context.audioWorklet.addModule('libfluidsynth.js');
      page.loading.got('synth', 'libfluidsynth.js');
      await context.audioWorklet.addModule('js-synthesizer.worklet.js');
      page.loading.got('synth', 'js-synthesizer.worklet.js');
      const synth = new JSSynth.AudioWorkletNodeSynthesizer();
      synth.init(context.sampleRate);
      sound.output = synth.createAudioNode(context, settings);
      sound.worklet = true;
      return synth;
    }
    await loadFluidSynthHere();
    const synth = new JSSynth.Synthesizer();
    synth.init(context.sampleRate, settings);
    sound.output = synth.createAudioNode(context, scriptFrames);
    return synth;
  }

  function fail(why, error) {
    sound.failed = why;
    page.loading.end('synth');
    if (error) console.warn('the built-in synth: ' + why + ': ' + (error.message || error));
    changed();
  }

  // An AudioWorklet renders on the audio thread, apart from the program: it keeps up with the
  // smallest buffer the browser allows, a quantum or two. Secure contexts alone have one.
  const workletLikely = () => window.isSecureContext && typeof window.AudioWorkletNode === 'function';

  async function start() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return fail('no sound in this browser');
    let context;
    try {
      context = sound.context = new Context({ latencyHint: workletLikely() ? smallestBuffer : 'interactive' });
    } catch (error) {
      return fail('no sound in this browser', error);
    }
    const running = () => {
      if (context.state !== 'running' || sound.started) return;
      sound.started = true;
      gestures.forEach((name) => window.removeEventListener(name, gesture, true));
      changed();
      waitForQuiet(startedMillis);
    };
    context.addEventListener('statechange', running);
    running();
    const worklet = Boolean(context.audioWorklet && window.AudioWorkletNode);
    page.loading.expect('synth', ['js-synthesizer.js', 'libfluidsynth.js'].concat(worklet ? ['js-synthesizer.worklet.js'] : [], firstSoundFontFile));
    page.loading.expect('soundfont', [soundFontFile], { background: true });
    // The program first: its first picture, or its end where it never drew one.
    await page.loading.after('program');
    const firstSoundFont = fetchSoundFont(firstSoundFontFile, 'synth');
    firstSoundFont.catch(() => {});
    try {
      sound.synth = await makeSynth(context);
      sound.output.connect(context.destination);
    } catch (error) {
      page.loading.end('soundfont');
      return fail('synth could not start', error);
    }
    let first = soundFontFile;
    try {
      await sound.synth.loadSFont(await firstSoundFont);
      first = firstSoundFontFile;
    } catch (error) {
      console.warn('the built-in synth: ' + firstSoundFontFile + ': ' + (error.message || error) + '; the whole soundfont instead');
      try {
        await sound.synth.loadSFont(await fetchSoundFont(soundFontFile, 'synth'));
      } catch (error) {
        page.loading.end('soundfont');
        return fail('no soundfont', error);
      }
    }
    sound.ready = true;
    sound.readyAt = performance.now();
    page.loading.end('synth');
    sound.kept.splice(0).forEach(deliver);
    changed();
    if (first === soundFontFile) tookWhole();
    else await takeWhole();
  }

  function fetchSoundFont(file, stage) {
    return fetch(file).then((response) => {
      if (!response.ok) throw new Error(file + ': ' + response.status + ' ' + response.statusText);
      page.loading.watch(stage, file, response);
      return response.arrayBuffer();
    });
  }

  // The whole soundfont after the first, which stays: the channels' programs chosen again, from
  // the whole one first, so that a patch the first lacked (and that FluidSynth played from
  // another meanwhile) sounds as it should; notes still ringing on the first ring out.
  async function takeWhole() {
    let bytes;
    try {
      bytes = await fetchSoundFont(soundFontFile, 'soundfont');
      await betweenNotes();
      const at = performance.now();
      await sound.synth.loadSFont(bytes);
      sound.wholeTook = performance.now() - at;
      sound.synth.midiProgramReset();
    } catch (error) {
      console.warn('the built-in synth stays on its first soundfont: ' + (error.message || error));
      page.loading.end('soundfont');
      return;
    }
    tookWhole();
  }

  function tookWhole() {
    sound.whole = true;
    sound.wholeAt = performance.now();
    page.loading.end('soundfont');
  }

  function betweenNotes() {
    return new Promise((resolve) => {
      const look = () => {
        const quiet = performance.now() - sound.lastNoteAt >= swapQuietMillis && !sound.synth.isPlaying();
        if (quiet) resolve();
        else setTimeout(look, swapRetryMillis);
      };
      look();
    });
  }

  // Browsers start sound only from a gesture on the page.
  const gestures = ['keydown', 'pointerdown', 'pointerup', 'touchend', 'click'];
  function gesture() {
    if (sound.context && sound.context.state !== 'running') sound.context.resume();
  }
  gestures.forEach((name) => window.addEventListener(name, gesture, true));

  page.loading.expect('synth');
  // The state's words follow the loading's share.
  page.loading.listen((stage) => stage === 'synth' && changed());
  changed();
  start();
})();
