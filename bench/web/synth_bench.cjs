// The page's synth in headless Chromium: a note-on to the first sample of its sound in the synth's
// output, plus the audio buffering, while it renders, after a pause (rendering stopped, started
// again by the note) and on the page's thread where there is no AudioWorklet, and the tab's CPU
// while it waits with the synth started. Printed, never asserted.
// "To sound" counts as the desktop's benchmark does: up to the first sample above -80 dB, where
// the note has begun. The piano's attack then takes a few milliseconds more to rise to -34 dB (its
// first loud sample), the longer the lower the note: printed apart, as it is the instrument's.
//   NODE_PATH=.../node_modules node bench/web/synth_bench.cjs URL
'use strict';
const puppeteer = require('puppeteer-core');

const [url] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A keyboard with no output port, so the synth plays in its auto mode.
function fakeMidi() {
  const input = { id: 'in', name: 'Bench Keyboard', state: 'connected', type: 'input', onmidimessage: null };
  const access = { inputs: new Map([['in', input]]), outputs: new Map(), onstatechange: null, sysexEnabled: false };
  navigator.requestMIDIAccess = () => Promise.resolve(access);
}

// After the synth's output: a node that gives, for each sound after a silence, the frame of its
// first sample and of its first loud one.
async function installOnsets(page) {
  await page.evaluate(async () => {
    const sound = clavimarPage.sound;
    const code = `const heardLevel = 1e-4, loudLevel = 0.02;
    registerProcessor('onsets', class extends AudioWorkletProcessor {
      constructor() { super(); this.quiet = sampleRate; this.start = null; }
      process(inputs) {
        const left = inputs[0][0];
        if (!left) { this.quiet += 128; return true; }
        for (let i = 0; i < left.length; i++) {
          const level = Math.abs(left[i]);
          if (level <= heardLevel) { this.quiet++; continue; }
          if (this.quiet >= sampleRate / 20) this.start = currentFrame + i;
          this.quiet = 0;
          if (this.start !== null && level > loudLevel) {
            this.port.postMessage({ start: this.start, loud: currentFrame + i });
            this.start = null;
          }
        }
        return true;
      }
    });`;
    const worklet = window.realAudioWorklet ? realAudioWorklet(sound.context) : sound.context.audioWorklet;
    await worklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    window.onsets = new AudioWorkletNode(sound.context, 'onsets');
    sound.output.connect(onsets);
    onsets.connect(sound.context.destination);
  });
}

// One note-on the student plays, as the page hears it: from it to its first loud sample rendered
// (by the context's clock at the note-on) and heard (by the browser's output timestamp).
const trial = (page, note) => page.evaluate((note) => new Promise((resolve) => {
  const context = clavimarPage.sound.context;
  let at, renderedFrom;
  onsets.port.onmessage = (event) => {
    const frame = event.data.start, attack = (event.data.loud - frame) / context.sampleRate * 1000;
    clavimarPage.heard(Uint8Array.of(0x80, note, 0));
    // Just after the context starts again its output timestamp is not yet known.
    setTimeout(() => {
      const stamp = context.getOutputTimestamp();
      const heardAt = stamp.performanceTime ? stamp.performanceTime + (frame / context.sampleRate - stamp.contextTime) * 1000 : NaN;
      resolve({ rendered: (frame / context.sampleRate - renderedFrom) * 1000, heard: heardAt - at, attack,
        buffering: ((context.baseLatency || 0) + (context.outputLatency || 0)) * 1000 });
    }, 300);
  };
  renderedFrom = context.currentTime;
  at = performance.now();
  clavimarPage.heard(Uint8Array.of(0x90, note, 127));
  // A note that never sounds is no figure.
  setTimeout(() => resolve({ rendered: NaN, heard: NaN, attack: NaN, buffering: NaN }), 3000);
}), note);

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}
const ms = (value) => (Number.isFinite(value) ? value.toFixed(2) + ' ms' : 'unknown');

async function cpuOver(client, seconds) {
  const metric = async () => (await client.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const before = await metric();
  await sleep(seconds * 1000);
  return ((await metric()) - before) / seconds * 100;
}

// Where the page has no AudioWorklet (plain http from another host); the bench's own node keeps one.
function hideAudioWorklet() {
  const real = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'audioWorklet');
  Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { configurable: true, get() { return undefined; } });
  window.realAudioWorklet = (context) => real.get.call(context);
}

async function openPage(browser, withoutWorklet) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(fakeMidi);
  if (withoutWorklet) await page.evaluateOnNewDocument(hideAudioWorklet);
  await page.setViewport({ width: 1024, height: 860, deviceScaleFactor: 1 });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.clavimarPage && clavimarPage.running && clavimarPage.sound.ready &&
    clavimarPage.sound.started, { timeout: 20000 });
  await installOnsets(page);
  // At a question, as the student waits.
  await page.keyboard.press('KeyC');
  await sleep(1500);
  return page;
}

// Notes one after another, each let die away before the next; prints the figures.
async function latencies(page, count) {
  const { worklet, rate } = await page.evaluate(() => ({ worklet: clavimarPage.sound.worklet, rate: clavimarPage.sound.context.sampleRate }));
  const running = [];
  for (let i = 0; i < count; i++) {
    running.push(await trial(page, 60 + (i % 3) * 2));
    await sleep(500);
  }
  const sounded = running.filter((r) => Number.isFinite(r.rendered));
  const rendered = sounded.map((r) => r.rendered), totals = sounded.map((r) => r.rendered + r.buffering);
  const heard = sounded.map((r) => r.heard), attacks = sounded.map((r) => r.attack);
  console.log(`synth (${worklet ? 'AudioWorklet' : 'ScriptProcessorNode'}, ${rate} Hz): a note-on to the first sample of ` +
    `its sound rendered p50 ${ms(percentile(rendered, 50))}, worst ${ms(Math.max(...rendered))}; plus the audio buffering ` +
    `${ms(sounded.length ? sounded[0].buffering : NaN)}: p50 ${ms(percentile(totals, 50))}, worst ${ms(Math.max(...totals))} ` +
    `over ${sounded.length} of ${running.length} (goal under 20 ms; at most 12 ms with the AudioWorklet)`);
  console.log(`  the same by the browser's output timestamps: p50 ${ms(percentile(heard, 50))}, worst ${ms(Math.max(...heard))}`);
  console.log(`  then the piano's attack to its first loud sample (-34 dB): p50 ${ms(percentile(attacks, 50))}, ` +
    `worst ${ms(Math.max(...attacks))}`);
}

(async () => {
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'] });
  try {
    const page = await openPage(browser, false);
    await latencies(page, 20);

    // The tab's CPU once the synth has stopped rendering, and while it still renders.
    const client = await page.target().createCDPSession();
    await client.send('Performance.enable');
    await page.waitForFunction(() => clavimarPage.sound.context.state === 'suspended', { timeout: 20000 });
    console.log(`CPU waiting at a question with the synth started and quiet: ${(await cpuOver(client, 10)).toFixed(3)} % ` +
      'of a core (goal at most 1 %)');
    await trial(page, 62);
    console.log(`CPU in the 2 s after a note, the synth rendering: ${(await cpuOver(client, 2)).toFixed(3)} % of a core`);

    // A note after a pause: the context starts again first.
    const resumed = [];
    for (let i = 0; i < 3; i++) {
      await page.waitForFunction(() => clavimarPage.sound.context.state === 'suspended', { timeout: 20000 });
      resumed.push(await trial(page, 60 + i * 2));
    }
    console.log(`a note-on after a pause to the first sample of its sound heard (output timestamps): ` +
      resumed.map((r) => ms(r.heard)).join(', '));
    await page.close();

    await latencies(await openPage(browser, true), 10);
  } finally {
    await browser.close();
  }
})().catch((error) => {
  console.error('synth bench: ' + error.message);
  process.exit(1);
});
