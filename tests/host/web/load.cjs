// The page's loading: on a slow connection the program comes first and the synth's files only
// after its first picture, a bar shows the loading and goes, the synth's state says it loads and
// then that it answers, and the worker keeps the page once all of it is in. The build's .gz copies
// are the files, and a host that sends them (tools/web/serve_site.py, as ./run --web) gives a page
// that runs and starts offline. The manifest's id and its maskable icon, inside the safe zone.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { spawn } = require('child_process');
const t = require('./web_support.js');

const root = path.resolve(__dirname, '../../..');
const site = path.resolve(root, process.env.WEB_BUILD_DIR || 'build-web', 'site');
const midi = { ports: ['Keystation 49'] };
// Slow enough that the program's files (served as they are) take a second and the soundfont
// several; the test waits on what happens, never on a time.
const slowNetwork = { offline: false, latency: 40, downloadThroughput: (8 * 1000000) / 8, uploadThroughput: 1000000 };
const synthFiles = ['js-synthesizer.js', 'js-synthesizer.worklet.js', 'libfluidsynth.js', 'start-GM.sf2', 'default-GM.sf2'];

// Before the page's scripts: what the bar shows at each change, with the program's frames then;
// each new state of the synth; and whether the synth was ready when the worker was registered.
function watchLoading() {
  window.loadingSeen = [];
  window.synthStates = [];
  window.workerRegistered = [];
  const look = () => {
    const bar = document.getElementById('loading');
    if (!bar || !window.clavimarPage) return;
    const seen = { hidden: bar.hidden, stage: bar.dataset.stage || '', value: bar.getAttribute('aria-valuenow'),
      words: bar.textContent, frames: clavimarPage.frames };
    const last = loadingSeen[loadingSeen.length - 1];
    if (!last || JSON.stringify(last) !== JSON.stringify(seen)) loadingSeen.push(seen);
  };
  new MutationObserver(look).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  document.addEventListener('DOMContentLoaded', () => {
    const say = () => {
      const state = clavimarPage.synthState();
      if (synthStates[synthStates.length - 1] !== state) synthStates.push(state);
    };
    clavimarPage.listen('sound', say);
    say();
  });
  if (navigator.serviceWorker) {
    const register = navigator.serviceWorker.register.bind(navigator.serviceWorker);
    navigator.serviceWorker.register = (...args) => {
      workerRegistered.push(Boolean(window.clavimarPage && clavimarPage.sound && clavimarPage.sound.ready));
      return register(...args);
    };
  }
}

async function slowStart() {
  const browser = await t.launch();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const session = { page, context, errors: [], options: {} };
  page.on('pageerror', (error) => session.errors.push(error.message));
  await page.setViewport({ width: 1024, height: 768 });
  // Web MIDI with no device: the built-in synth plays the answers.
  await page.evaluateOnNewDocument(() => {
    navigator.requestMIDIAccess = () => Promise.resolve({ inputs: new Map(), outputs: new Map(), onstatechange: null, sysexEnabled: false });
  });
  await page.evaluateOnNewDocument(watchLoading);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', slowNetwork);
  await page.goto(process.env.WEB_TEST_URL + '/', { waitUntil: 'domcontentloaded' });
  await t.waitRunning(session);
  await page.waitForFunction(() => clavimarPage.sound.ready || clavimarPage.sound.failed, { timeout: 60000 });
  t.check(await page.evaluate(() => clavimarPage.sound.ready), 'the synth failed: ' + await page.evaluate(() => clavimarPage.sound.failed));
  await page.waitForFunction(() => document.getElementById('loading').hidden, { timeout: 5000 })
    .catch(() => { throw new Error('the loading bar stayed after everything was in'); });

  // Each of the synth's files asked for after the program's first picture.
  const { firstFrameAt, requests } = await page.evaluate(() => ({
    firstFrameAt: clavimarPage.firstFrameAt,
    requests: performance.getEntriesByType('resource').map((entry) => [entry.name.split('/').pop(), entry.startTime]),
  }));
  const early = requests.filter(([name, at]) => synthFiles.includes(name) && at < firstFrameAt);
  t.check(early.length === 0, 'synth files asked for before the first picture (' + firstFrameAt.toFixed(0) + ' ms): ' + JSON.stringify(early));
  t.check(requests.some(([name]) => name === 'start-GM.sf2'), 'the first soundfont was never asked for: ' + JSON.stringify(requests));
  t.ok('the soundfont and the synth\'s scripts are asked for only after the program\'s first picture');

  // The bar: the program's stage while nothing is drawn, then the synth's, each filling, then gone.
  const seen = (await page.evaluate(() => loadingSeen)).filter((entry) => !entry.hidden);
  const program = seen.filter((entry) => entry.stage === 'program'), synth = seen.filter((entry) => entry.stage === 'synth');
  t.check(program.length && program[0].frames === 0,
    'the bar did not show the program\'s loading before its first picture: ' + JSON.stringify(program.slice(0, 3)));
  t.check(synth.length && seen.indexOf(synth[0]) > seen.indexOf(program[program.length - 1]),
    'the bar did not show the synth\'s loading after the program\'s: ' + JSON.stringify(seen.map((entry) => entry.stage)));
  for (const [what, entries] of [['program', program], ['synth', synth]]) {
    const values = entries.map((entry) => Number(entry.value)).filter((value) => !Number.isNaN(value));
    t.check(values.length > 2 && values.every((value, i) => i === 0 || value >= values[i - 1]) && values[values.length - 1] >= 90,
      'the bar\'s ' + what + ' share did not fill: ' + JSON.stringify(values));
  }
  t.ok('the bar shows the program\'s loading (' + program[0].words + ' ... ' + program[program.length - 1].words + '), then the synth\'s (' +
    synth[synth.length - 1].words + '), and goes');

  // The synth's state, which the strip's row shows: loading, then ready for the first key.
  const states = await page.evaluate(() => synthStates);
  const loading = states.filter((state) => state.startsWith('silent: synth loading'));
  t.check(loading.length > 1 && states.indexOf(loading[0]) < states.indexOf('silent: sound starts at your first key or click'),
    'the synth\'s state did not go from loading to ready: ' + JSON.stringify(states));
  await t.pressForScreen(session, 'KeyC');
  await page.waitForFunction(() => clavimarPage.soundState() === 'answers on the built-in synth', { timeout: 5000 })
    .catch(async () => { throw new Error('after a key the strip\'s row says ' + await page.evaluate(() => clavimarPage.soundState())); });
  t.ok('the synth\'s state, the strip\'s row, says ' + JSON.stringify(loading.slice(0, 2).concat('...', states.slice(-1))) +
    ' and after a key "answers on the built-in synth"');

  // The whole soundfont only once the synth is ready on the first, which has the network to itself.
  await page.waitForFunction(() => clavimarPage.sound.whole, { timeout: 60000 })
    .catch(() => { throw new Error('the whole soundfont never came in'); });
  const { readyAt, whole } = await page.evaluate(() => ({
    readyAt: clavimarPage.sound.readyAt,
    whole: performance.getEntriesByType('resource').filter((entry) => entry.name.endsWith('/default-GM.sf2')).map((entry) => entry.startTime),
  }));
  t.check(whole.length === 1 && whole[0] >= readyAt, 'the whole soundfont was asked for before the synth was ready (' + readyAt.toFixed(0) +
    ' ms): at ' + JSON.stringify(whole));
  t.ok('the whole soundfont is asked for once the synth is ready on the first, and comes in');

  await page.waitForFunction(() => workerRegistered.length > 0, { timeout: 10000 }).catch(() => {});
  const registered = await page.evaluate(() => workerRegistered);
  t.check(registered.length === 1 && registered[0], 'the worker was registered before the synth was in: ' + JSON.stringify(registered));
  t.ok('the worker is registered once the synth is in, not while the page loads');
  t.noPageErrors(session, 'the slow start');
  await t.closePage(session);
}

// Every file but the PNGs has its copy, which gunzip makes into the file itself.
function copiesAreTheFiles() {
  const names = fs.readdirSync(site).filter((name) => !name.endsWith('.gz') && fs.statSync(path.join(site, name)).isFile());
  const missing = [], differing = [];
  for (const name of names) {
    if (name.endsWith('.png')) continue;
    const copy = path.join(site, name + '.gz');
    if (!fs.existsSync(copy)) missing.push(name);
    else if (!zlib.gunzipSync(fs.readFileSync(copy)).equals(fs.readFileSync(path.join(site, name)))) differing.push(name);
  }
  t.check(missing.length === 0, 'files without a .gz copy: ' + missing.join(', '));
  t.check(differing.length === 0, '.gz copies that are not their files: ' + differing.join(', '));
  const orphans = fs.readdirSync(site).filter((name) => name.endsWith('.gz') && !names.includes(name.slice(0, -3)));
  t.check(orphans.length === 0, '.gz copies of no file: ' + orphans.join(', '));
  const listed = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  t.check(!/\.gz'/.test(listed), 'the worker keeps the .gz copies as files of their own');
  t.ok('each of the ' + (names.length - names.filter((name) => name.endsWith('.png')).length) +
    ' files but the PNGs has a .gz copy that unpacks to it, and the worker lists none of the copies');
}

// The site served by tools/web/serve_site.py on a port the system gives: { url, stop }.
function serveCompressed(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', path.join(root, 'tools/web/serve_site.py'), '--bind', '127.0.0.1', '--directory', folder, '0'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    process.on('exit', () => server.kill());
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const found = /port (\d+)/.exec(said);
      if (found) resolve({ url: 'http://127.0.0.1:' + found[1], stop: () => new Promise((done) => { server.once('exit', done); server.kill(); }) });
    });
    server.stderr.on('data', (data) => (said += data));
    server.once('exit', (code) => reject(new Error('the server ended (' + code + '): ' + said)));
  });
}

async function servedCompressed() {
  const server = await serveCompressed(site);
  const session = await t.openPage({ base: server.url, midi });
  const sent = await session.page.evaluate(() => Object.fromEntries(performance.getEntriesByType('resource')
    .map((entry) => [entry.name.split('/').pop(), [entry.encodedBodySize, entry.decodedBodySize]])));
  for (const name of ['clavimar.wasm', 'clavimar.js', 'page.js'])
    t.check(sent[name] && sent[name][0] < sent[name][1] / 2, name + ' did not come gzipped: ' + JSON.stringify(sent[name]));
  t.ok('served with its copies the page runs, clavimar.wasm sent in ' + sent['clavimar.wasm'][0] + ' of its ' + sent['clavimar.wasm'][1] + ' bytes');

  // Kept by the worker as the files themselves: with the server stopped, the drill runs.
  await session.page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return registration && registration.active && !registration.installing && (await caches.keys()).some((name) => name.startsWith('clavimar-'));
  }, { timeout: 30000, polling: 200 });
  await server.stop();
  await session.page.goto(server.url + '/?--keyboard-strip=off', { waitUntil: 'load' });
  await t.waitRunning(session);
  await t.pressForScreen(session, 'KeyC');
  await t.answerRight(session, 'kept from the gzipped files, with the server stopped');
  await session.page.waitForFunction(() => clavimarPage.sound.ready || clavimarPage.sound.failed, { timeout: 20000 });
  t.check(await session.page.evaluate(() => clavimarPage.sound.ready), 'offline the synth failed: ' +
    await session.page.evaluate(() => clavimarPage.sound.failed));
  await session.page.waitForFunction(() => clavimarPage.sound.whole, { timeout: 20000 })
    .catch(() => { throw new Error('offline the whole soundfont never went in'); });
  t.noPageErrors(session, 'served compressed');
  t.ok('kept from the gzipped files, the page starts with its server stopped, runs the drill and loads its synth, both soundfonts');
  await t.closePage(session);
}

async function manifestAndMaskableIcon() {
  const session = await t.openPage({ midi });
  const cdp = await session.page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  t.check(manifest.errors.length === 0, 'the manifest has errors: ' + JSON.stringify(manifest.errors));
  const data = JSON.parse(manifest.data);
  t.check(typeof data.id === 'string' && data.id.length > 0, 'the manifest has no id: ' + JSON.stringify(data.id));
  const maskable = data.icons.filter((icon) => (icon.purpose || '').split(/\s+/).includes('maskable'));
  t.check(maskable.length > 0, 'the manifest has no maskable icon: ' + JSON.stringify(data.icons));
  for (const icon of maskable) {
    const size = Number(icon.sizes.split('x')[0]);
    const png = t.readPng(path.join(site, icon.src));
    t.check(png.width === size && png.height === size, icon.src + ' is ' + png.width + 'x' + png.height + ', not ' + icon.sizes);
    // Opaque, one colour outside the safe zone (the circle of 40 % of the size), drawn within it.
    const pixel = (x, y) => Array.from(png.rgba.subarray((y * size + x) * 4, (y * size + x) * 4 + 4));
    const background = pixel(0, 0);
    let seeThrough = 0, outside = 0, inside = 0;
    for (let y = 0; y < size; y++)
      for (let x = 0; x < size; x++) {
        const colour = pixel(x, y);
        if (colour[3] !== 255) seeThrough++;
        if (t.same(colour, background)) continue;
        if (Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) > 0.4 * size) outside++;
        else inside++;
      }
    t.check(seeThrough === 0, icon.src + ' has ' + seeThrough + ' pixels that are not opaque');
    t.check(outside === 0, icon.src + ' draws ' + outside + ' pixels outside the safe zone');
    t.check(inside > size * size * 0.05, icon.src + ' draws all but nothing inside the safe zone: ' + inside + ' pixels');
  }
  t.ok('the manifest has the id "' + data.id + '" and a maskable icon, ' + maskable.map((icon) => icon.src).join(', ') +
    ', opaque and drawn inside the safe zone');
  await t.closePage(session);
}

t.runChecks([
  ['on a slow connection the program first, the bar, the synth after', slowStart],
  ['the .gz copies are the files', copiesAreTheFiles],
  ['served with its .gz copies', servedCompressed],
  ['the manifest\'s id and maskable icon', manifestAndMaskableIcon],
]);
