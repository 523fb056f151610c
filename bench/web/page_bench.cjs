// The page's figures in headless Chromium: start to the range menu drawn and the size of what
// it loads; the first picture, the synth's readiness (on its first soundfont) and the whole
// soundfont's arrival on a first visit over a throttled connection; the tab's CPU while it waits on
// four screens, a note-on to the verdict's bytes, and a full redraw at 1920 x 1440 device pixels on
// the browser's own timeline. Printed, never asserted. run.sh serves the site with
// its gzipped copies, as a host with gzip_static does.
//   NODE_PATH=.../node_modules node bench/web/page_bench.cjs URL SITE_FOLDER
'use strict';
const puppeteer = require('puppeteer-core');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [url, site] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A MIDI system with one keyboard, whose messages carry the moment they were sent and whose
// output keeps the moment each message arrived.
function fakeMidi() {
  const sent = [];
  const output = { id: 'out', name: 'Bench Keyboard', state: 'connected', type: 'output',
    send(bytes) { sent.push({ at: performance.now(), bytes: Array.from(bytes) }); } };
  const input = { id: 'in', name: 'Bench Keyboard', state: 'connected', type: 'input', onmidimessage: null };
  const access = { inputs: new Map([['in', input]]), outputs: new Map([['out', output]]), onstatechange: null, sysexEnabled: false };
  navigator.requestMIDIAccess = () => Promise.resolve(access);
  window.benchMidi = {
    sent,
    play(bytes) {
      const at = performance.now();
      input.onmidimessage({ data: new Uint8Array(bytes), timeStamp: at });
      return at;
    },
  };
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}
const ms = (value) => value.toFixed(3) + ' ms';
const seconds = (millis) => (millis / 1000).toFixed(2) + ' s';

// A first visit (nothing in the browser's cache, no worker) over DevTools' network throttling:
// when the range menu is drawn, when the synth is ready on its first soundfont and when the whole
// one is in, from the page's start.
const networks = [
  { name: '1.6 Mbit/s', bits: 1.6e6, latency: 150 },
  { name: '10 Mbit/s', bits: 10e6, latency: 40 },
];
const throttledRuns = 2;
async function throttledStart(browser, network) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(fakeMidi);
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
    const client = await page.createCDPSession();
    await client.send('Network.enable');
    await client.send('Network.emulateNetworkConditions', { offline: false, latency: network.latency,
      downloadThroughput: network.bits / 8, uploadThroughput: network.bits / 8 });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.clavimarPage && clavimarPage.frames > 0, { polling: 5, timeout: 120000 });
    await page.waitForFunction(() => clavimarPage.sound.whole || clavimarPage.sound.failed, { polling: 20, timeout: 300000 });
    return await page.evaluate(() => ({ picture: clavimarPage.firstFrameAt, synth: clavimarPage.sound.readyAt,
      whole: clavimarPage.sound.wholeAt, took: clavimarPage.sound.wholeTook, failed: clavimarPage.sound.failed }));
  } finally {
    await context.close();
  }
}

async function cpuOver(client, seconds) {
  const metric = async () => (await client.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const before = await metric();
  await sleep(seconds * 1000);
  return ((await metric()) - before) / seconds * 100;
}

// The page's thread for each of `redrawFrames` full redraws, as the browser's timeline has it:
// the task in which the program drew the frame and handed it to the canvas, through the canvas's
// frame passed on for the screen. The first `newSizeFrames` follow the canvas's change of size.
const redrawFrames = 240, newSizeFrames = 2;
const timelineCategories = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'blink'];
async function redraw(page) {
  await page.tracing.start({ categories: timelineCategories });
  const drawn = await page.evaluate(async (count) => {
    const canvas = document.getElementById('canvas');
    canvas.width = 1920;
    canvas.height = 1440;
    for (let i = 0; i < count; i++) {
      // Past the 60-a-second limit on frames, so the redraw is timed, not the wait for its turn.
      await new Promise((resolve) => setTimeout(resolve, 40));
      const frames = clavimarPage.frames;
      Module._clavimar_resize(1920, 1440);
      clavimarPage.poke();
      while (clavimarPage.frames === frames) await new Promise((resolve) => setTimeout(resolve, 0));
    }
    return [canvas.width, canvas.height];
  }, redrawFrames + newSizeFrames);
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString());
  if (drawn[0] !== 1920 || drawn[1] !== 1440) throw new Error(`the canvas went to ${drawn.join(' x ')} while timed`);
  return frameTasks(trace.traceEvents);
}

// The durations of the page thread's tasks that handed the canvas pixels, in milliseconds.
function frameTasks(events) {
  const main = new Set(events.filter((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain')
    .map((e) => e.pid + ':' + e.tid));
  const onMain = (e) => e.ph === 'X' && main.has(e.pid + ':' + e.tid);
  const tasks = events.filter((e) => onMain(e) && e.name === 'RunTask').sort((a, b) => a.ts - b.ts);
  const handed = events.filter((e) => onMain(e) && e.name === 'Canvas2DResourceProvider::WritePixels');
  const times = [];
  let next = 0;
  for (const task of tasks) {
    while (next < handed.length && handed[next].ts < task.ts) next++;
    if (next < handed.length && handed[next].ts <= task.ts + task.dur) times.push(task.dur / 1000);
  }
  return times;
}

(async () => {
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(fakeMidi);
    await page.setViewport({ width: 1024, height: 860, deviceScaleFactor: 1 });
    const key = async (name) => { await page.keyboard.press(name); await sleep(400); };

    // Start to the range menu, a few times over.
    const starts = [];
    for (let run = 0; run < 5; run++) {
      await page.goto(url + (run ? '?' + run : ''), { waitUntil: 'load' });
      await page.waitForFunction(() => window.clavimarPage && clavimarPage.frames > 0, { polling: 5 });
      starts.push(await page.evaluate(() => clavimarPage.firstFrameAt));
    }
    const gzipped = ['clavimar.wasm', 'clavimar.js', 'page.js', 'index.html']
      .map((file) => zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length);
    console.log(`page start to the range menu drawn: median ${ms(percentile(starts, 50))}, worst ${ms(Math.max(...starts))} (goal under 1 s)`);
    console.log(`loaded, gzipped: wasm ${gzipped[0]} B, script ${gzipped[1]} B, page ${gzipped[2] + gzipped[3]} B; ` +
      `wasm and script ${((gzipped[0] + gzipped[1]) / 1048576).toFixed(2)} MB (goal under 1 MB)`);

    for (const network of networks)
      for (let run = 0; run < throttledRuns; run++) {
        const start = await throttledStart(browser, network);
        const synth = start.failed ? 'the synth failed: ' + start.failed
          : `the synth ready at ${seconds(start.synth)}, ${seconds(start.synth - start.picture)} after it, ` +
            `the whole soundfont in at ${seconds(start.whole)} (taking it in held the synth ${ms(start.took || 0)})`;
        console.log(`first visit at ${network.name}, ${network.latency} ms latency: the range menu drawn at ${seconds(start.picture)}, ` +
          `${synth} (goal the menu under 3 s at 1.6 Mbit/s, the synth within 10 s after)`);
      }

    // The tab's CPU while waiting.
    const client = await page.target().createCDPSession();
    await client.send('Performance.enable');
    await sleep(1000);
    console.log(`CPU waiting in the range menu: ${(await cpuOver(client, 10)).toFixed(3)} % of a core (goal at most 0.5 %)`);
    await key('KeyO');
    console.log(`CPU waiting in the options form (cursor blinking): ${(await cpuOver(client, 10)).toFixed(3)} % of a core (goal at most 0.3 %)`);
    await key('Escape');
    await key('KeyM');
    await sleep(1000);
    console.log(`CPU waiting at a question: ${(await cpuOver(client, 10)).toFixed(3)} % of a core`);

    // A note-on to the verdict's bytes: wrong answers keep the question up, so each is timed.
    const latencies = await page.evaluate(async () => {
      const times = [];
      for (let i = 0; i < 300; i++) {
        const note = 20 + (i % 3);  // below every range: always wrong
        const count = benchMidi.sent.length;
        const at = benchMidi.play([0x90, note, 100]);
        while (benchMidi.sent.length === count) await new Promise((resolve) => setTimeout(resolve, 0));
        times.push(benchMidi.sent[count].at - at);
        benchMidi.play([0x80, note, 0]);
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
      return times;
    });
    console.log(`note-on to the verdict's first bytes at the output: p50 ${ms(percentile(latencies, 50))}, ` +
      `p99 ${ms(percentile(latencies, 99))}, worst ${ms(Math.max(...latencies))} over ${latencies.length} (goal p99 under 1 ms)`);

    await key('Escape');
    await sleep(1000);
    console.log(`CPU waiting at the report: ${(await cpuOver(client, 10)).toFixed(3)} % of a core`);

    // A full redraw at 1920 x 1440 device pixels: the canvas drawn whole again at that size, of
    // the report (graphics, 640 x 480 three times over) and of the range menu (text, 720 x 400).
    await page.setViewport({ width: 960, height: 900, deviceScaleFactor: 2 });
    await sleep(1000);
    const report = await redraw(page);
    await page.goto(url + '?redraw', { waitUntil: 'load' });
    await page.waitForFunction(() => window.clavimarPage && clavimarPage.frames > 0, { polling: 5 });
    await sleep(1000);
    const menu = await redraw(page);
    const figures = (times) => `median ${ms(percentile(times.slice(newSizeFrames), 50))}, ` +
      `p99 ${ms(percentile(times.slice(newSizeFrames), 99))}, worst ${ms(Math.max(...times.slice(newSizeFrames)))}`;
    const newSize = (times) => times.slice(0, newSizeFrames).map(ms).join(', ');
    console.log(`full redraw at 1920 x 1440 device pixels, the page's thread on the browser's timeline over ` +
      `${report.length - newSizeFrames} and ${menu.length - newSizeFrames} frames: the report ${figures(report)}; ` +
      `the range menu ${figures(menu)} (goal the worst under 8 ms)`);
    console.log(`  the first ${newSizeFrames} frames once the canvas took that size (the browser makes its buffers for it): ` +
      `the report ${newSize(report)}; the range menu ${newSize(menu)}`);
  } finally {
    await browser.close();
  }
})().catch((error) => {
  console.error('bench: ' + error.message);
  process.exit(1);
});
