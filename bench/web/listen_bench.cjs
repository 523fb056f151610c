// The page's listening in headless Chromium, fed by a fake microphone that plays piano-like notes
// over and over: the CPU at a question while the Microphone control listens, against the same
// wait without it, on the page's thread (the browser's timeline) and in all of Chromium's
// processes (the audio thread and the capture's included), and the page thread's time in the
// listener itself. Printed, never asserted.
//   NODE_PATH=.../node_modules node bench/web/listen_bench.cjs URL
'use strict';
const puppeteer = require('puppeteer-core');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const [url] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const measureSeconds = 10;
const runs = 3;

// Two notes a second apart, and a rest: a student playing slowly.
function makeRecording(folder) {
  const file = path.join(folder, 'notes.wav');
  execFileSync('sox', ['-n', '-r', '48000', '-c', '1', '-b', '16', file,
    'synth', '0.8', 'pluck', '%-9', 'gain', '-6', ':', 'synth', '0.2', 'sine', '0', 'gain', '-100', ':',
    'synth', '0.8', 'pluck', '%-5', 'gain', '-6', ':', 'synth', '1.2', 'sine', '0', 'gain', '-100']);
  return file;
}

// The CPU time of a process and all below it, in seconds.
const ticks = 100;
function treeSeconds(pid) {
  let total = 0;
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + entry + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push([Number(entry), (Number(fields[11]) + Number(fields[12])) / ticks]);
    } catch (error) {
      // Gone meanwhile.
    }
  }
  const walk = (id) => {
    for (const [child, seconds] of children.get(id) || []) {
      total += seconds;
      walk(child);
    }
  };
  walk(pid);
  return total;
}

async function measure(browser, client) {
  const metric = async () => (await client.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const [thread, all] = [await metric(), treeSeconds(browser.process().pid)];
  await sleep(measureSeconds * 1000);
  return { thread: ((await metric()) - thread) / measureSeconds * 100, all: (treeSeconds(browser.process().pid) - all) / measureSeconds * 100 };
}

(async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'clavimar-listen-bench-'));
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
      '--use-file-for-fake-audio-capture=' + makeRecording(folder), '--autoplay-policy=no-user-gesture-required'] });
  try {
    const page = await browser.newPage();
    await page.goto(url + '?--keyboard-strip=off&--synth=off', { waitUntil: 'load' });
    await page.waitForFunction(() => window.clavimarPage && clavimarPage.running && clavimarPage.frames > 0, { timeout: 30000 });
    await page.keyboard.press('KeyC');
    await sleep(1000);
    const client = await page.target().createCDPSession();
    await client.send('Performance.enable');
    const best = { quiet: null, listening: null, listener: Infinity };
    for (let run = 0; run < runs; run++) {
      const quiet = await measure(browser, client);
      await page.evaluate(() => document.getElementById('microphone').click());
      await page.waitForFunction(() => clavimarPage.listening, { timeout: 10000 });
      await sleep(1000);
      const startStats = await page.evaluate(() => clavimarPage.listenStats());
      const listening = await measure(browser, client);
      const stats = await page.evaluate(() => clavimarPage.listenStats());
      await page.evaluate(() => document.getElementById('microphone').click());
      await sleep(500);
      const listener = (stats.busyMillis - startStats.busyMillis) / (stats.millis - startStats.millis) * 100;
      if (!best.quiet || quiet.all < best.quiet.all) best.quiet = quiet;
      if (!best.listening || listening.all < best.listening.all) best.listening = listening;
      best.listener = Math.min(best.listener, listener);
      console.log(`run ${run + 1}: waiting at a question ${quiet.thread.toFixed(2)} % of a core on the page's thread, ` +
        `${quiet.all.toFixed(2)} % in all of Chromium; listening ${listening.thread.toFixed(2)} % and ${listening.all.toFixed(2)} %, ` +
        `the listener itself ${listener.toFixed(2)} % (${stats.rate} Hz)`);
    }
    console.log(`listening costs the page's thread ${(best.listening.thread - best.quiet.thread).toFixed(2)} % of a core and all of ` +
      `Chromium ${(best.listening.all - best.quiet.all).toFixed(2)} %; the listener itself ${best.listener.toFixed(2)} % ` +
      `(best of ${runs}; goal at most 5 %)`);
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
