// The Microphone control: the student's own instrument heard through the microphone. Nothing is
// asked of the browser until the control is pressed; then getUserMedia (with the browser's
// echo cancelling, noise suppression and gain control off, which reshape a note) and an
// AudioWorklet (listen_worklet.js) hand the samples to the program's listener, whose notes enter
// the PC's interface as a keyboard on channel 1 would. Whether it listens is kept for the address
// (localStorage): the next visit listens again without asking where the browser kept the
// permission. The transpose shifts the notes of the microphone and of the MIDI input alike.
'use strict';

(function () {
  const page = window.clavimarPage;
  const element = (id) => document.getElementById(id);
  const button = element('microphone');
  const meter = element('listen-level');
  const transpose = element('transpose');
  const keyPrefix = 'clavimar.';
  const kept = {
    get(name) {
      try { return localStorage.getItem(keyPrefix + name); } catch (error) { return null; }
    },
    set(name, value) {
      try { localStorage.setItem(keyPrefix + name, value); } catch (error) { /* kept for this page alone */ }
    },
  };

  // Samples handed over at a time: about 21 ms at 48 kHz, well within the listener's decision.
  const block = 1024;
  // The meter's range: -60 dB of full scale to full scale; near the top it shows the risk of clipping.
  const meterFloorDb = -60, loudDb = -3;
  const lowestTranspose = -24, highestTranspose = 24;
  const constraints = { audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false } };

  // page.listening: the microphone is heard; the synth then plays only what the program sends.
  const state = { stream: null, context: null, node: null, peak: 0, meterDrawn: false, busyMillis: 0, since: 0, samples: 0 };
  page.listening = false;
  // For the tests and benchmarks: the page's thread's time in the listener, and the samples heard.
  page.listenStats = () => ({ busyMillis: state.busyMillis, millis: state.since ? performance.now() - state.since : 0,
    samples: state.samples, rate: state.context ? state.context.sampleRate : 0 });

  const programThere = () => page.running && typeof Module !== 'undefined' && typeof Module._clavimar_listen_start === 'function';
  const say = (text) => page.barMessage('listen', text);
  const elsewhere = 'the strip, the letter rows and MIDI still answer';

  function show() {
    button.setAttribute('aria-pressed', String(page.listening));
    meter.hidden = !page.listening;
    if (!page.listening) meter.firstElementChild.style.width = '0';
    page.showStatus();
  }

  // --- The transpose, kept like the other controls ---

  function transposeValue() {
    const value = Number.parseInt(kept.get('transpose') || '0', 10);
    return Number.isInteger(value) && value >= lowestTranspose && value <= highestTranspose ? value : 0;
  }
  transpose.value = String(transposeValue());
  // The address's --transpose has the last word, as the command line has over clavimar.conf.
  const transposeInAddress = () => location.search.slice(1).split('&').some((word) => decodeURIComponent(word).startsWith('--transpose='));
  function applyTranspose() {
    if (programThere() && !transposeInAddress()) Module._clavimar_set_transpose(transposeValue());
  }
  transpose.addEventListener('change', () => {
    const value = Math.max(lowestTranspose, Math.min(highestTranspose, Math.round(Number(transpose.value) || 0)));
    transpose.value = String(value);
    kept.set('transpose', String(value));
    applyTranspose();
  });

  // --- Listening ---

  function feed(event) {
    const { samples, peak } = event.data;
    state.peak = Math.max(state.peak, peak);
    // The meter is drawn only while it is in sight: a frame a block would cost more than listening.
    if (!state.meterDrawn && page.controlsOpen()) {
      state.meterDrawn = true;
      requestAnimationFrame(drawMeter);
    }
    if (!programThere()) return;
    const started = performance.now();
    const pointer = Module._clavimar_listen_samples(samples.length);
    if (!pointer) return;
    Module.HEAPF32.set(samples, pointer >> 2);
    const heard = Module._clavimar_listen_feed(samples.length);
    const notice = Module.UTF8ToString(Module._clavimar_listen_notice());
    state.busyMillis += performance.now() - started;
    state.samples += samples.length;
    if (notice) say('The ' + notice.replace(/^the /, '') + '.');
    // The program wakes only for what it is to see: a block of a note ringing changes nothing.
    if (heard) page.poke();
  }

  function drawMeter() {
    state.meterDrawn = false;
    const db = state.peak > 0 ? 20 * Math.log10(state.peak) : meterFloorDb;
    const share = Math.max(0, Math.min(1, (db - meterFloorDb) / -meterFloorDb));
    meter.firstElementChild.style.width = (share * 100).toFixed(1) + '%';
    meter.classList.toggle('loud', db > loudDb);
    state.peak = 0;
  }

  function release() {
    if (state.stream) for (const track of state.stream.getTracks()) {
      track.onended = null;
      track.stop();
    }
    if (state.node) state.node.port.onmessage = null;
    if (state.context) state.context.close().catch(() => {});
    state.stream = state.context = state.node = null;
    page.listening = false;
  }

  // The microphone is gone: `why` for the bar; `absent` where there is none to hear (refused,
  // missing, lost), which the strip's row says.
  function stop(why, absent) {
    release();
    if (programThere()) {
      Module._clavimar_listen_stop(absent ? 1 : 0);
      page.poke();
    }
    say(why);
    show();
  }

  const problem = (error) => error.message || error.name || String(error);

  async function start() {
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia || typeof AudioWorkletNode !== 'function') {
      stop('This browser gives the page no microphone: ' + elsewhere + '.', true);
      return false;
    }
    say('');
    // Made within the press, before the browser's question, so that a browser that lets audio
    // run only after a gesture (Safari) lets it run.
    let context;
    try {
      context = new AudioContext();
    } catch (error) {
      stop('The microphone cannot be heard here (' + problem(error) + '): ' + elsewhere + '.', true);
      return false;
    }
    let stream;
    try {
      stream = await navigator.mediaDevices.getUserMedia(constraints);
    } catch (error) {
      context.close().catch(() => {});
      const refused = error.name === 'NotAllowedError' || error.name === 'SecurityError';
      stop((refused ? 'The microphone was not allowed (' : 'No microphone (') + problem(error) + '): ' + elsewhere + '.', true);
      return false;
    }
    try {
      await context.audioWorklet.addModule('listen_worklet.js');
      const source = context.createMediaStreamSource(stream);
      const node = new AudioWorkletNode(context, 'clavimar-listen',
        { numberOfInputs: 1, numberOfOutputs: 0, processorOptions: { block } });
      node.port.onmessage = feed;
      source.connect(node);
      Object.assign(state, { stream, context, node, busyMillis: 0, samples: 0, since: performance.now() });
    } catch (error) {
      for (const track of stream.getTracks()) track.stop();
      context.close().catch(() => {});
      stop('The microphone cannot be heard here (' + problem(error) + '): ' + elsewhere + '.', true);
      return false;
    }
    for (const track of stream.getAudioTracks())
      track.onended = () => stop('The microphone was lost: ' + elsewhere + '.', true);
    page.listening = true;
    listenInProgram();
    // Without a gesture (listening again on a new visit) the browser may hold the audio back.
    if (state.context.state !== 'running') resumeAtGesture();
    show();
    return true;
  }

  function resumeAtGesture() {
    say('Listening starts at your first key, click or touch.');
    const resume = () => {
      removeEventListener('pointerdown', resume, true);
      removeEventListener('keydown', resume, true);
      if (state.context) state.context.resume().then(() => say(''), () => {});
    };
    addEventListener('pointerdown', resume, true);
    addEventListener('keydown', resume, true);
  }

  function listenInProgram() {
    if (!page.listening || !programThere()) return;
    if (!Module._clavimar_listen_start(Math.round(state.context.sampleRate)))
      stop('The microphone\'s rate (' + state.context.sampleRate + ' Hz) cannot be heard: ' + elsewhere + '.', true);
    page.poke();
  }

  button.addEventListener('click', async () => {
    if (page.listening) {
      kept.set('microphone', 'off');
      stop('', false);
    } else {
      button.disabled = true;
      const listening = await start();
      button.disabled = false;
      kept.set('microphone', listening ? 'on' : 'off');
    }
    page.backToScreen();
  });

  // Each run's program starts with no listener and no transpose.
  page.listen('started', () => setTimeout(() => {
    applyTranspose();
    listenInProgram();
  }, 0));

  // A visit after one that listened listens again, where the browser kept the permission; it is
  // never asked for unprompted.
  async function listenAgain() {
    if (kept.get('microphone') !== 'on' || !navigator.permissions) return;
    try {
      if ((await navigator.permissions.query({ name: 'microphone' })).state === 'granted') await start();
    } catch (error) {
      // The browser cannot say: the control waits to be pressed.
    }
  }
  listenAgain();
  show();
})();
