// The page as an app: after one visit it starts with its server stopped and runs the drill; a new
// build of the site is taken at the page's next start, the old one's files dropped; a build whose
// files differ from its worker's list is not kept; Chromium counts the page installable. Each check
// serves its own copy of the site (python3's http.server, as ./run --web does) on a port of its own.
'use strict';

const fs = require('fs');
const path = require('path');
const { spawn, execFileSync } = require('child_process');
const t = require('./web_support.js');

const root = path.resolve(__dirname, '../../..');
const site = path.resolve(root, process.env.WEB_BUILD_DIR || 'build-web', 'site');
const worker = path.join(root, 'src/host/web/sw.js');
const midi = { ports: ['Keystation 49'] };

// A copy of the site, its files a minute old: the host answers a browser's "changed since?" by
// the file's time in whole seconds, and a rebuild comes later than the visit before it.
let copies = 0;
function copyOfSite() {
  const folder = path.join(t.work, 'site-' + ++copies);
  fs.cpSync(site, folder, { recursive: true });
  const before = new Date(Date.now() - 60000);
  for (const name of fs.readdirSync(folder, { recursive: true }))
    fs.utimesSync(path.join(folder, name), before, before);
  return folder;
}

// The web build's last step, on a copy of the site: lists its files for the worker again.
function listFiles(folder) {
  execFileSync('cmake', ['-DSITE=' + folder, '-DWORKER=' + worker, '-P', path.join(root, 'src/host/web/offline_files.cmake')]);
}

// Serves the folder on a port of 127.0.0.1 that the system gives; gives { url, stop }. A check
// that fails leaves no server behind.
const servers = new Set();
process.on('exit', () => servers.forEach((server) => server.kill()));
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', folder, '0'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    servers.add(server);
    server.once('exit', () => servers.delete(server));
    let said = '';
    const heard = (data) => {
      said += data;
      const found = /port (\d+)/.exec(said);
      if (!found) return;
      server.stdout.off('data', heard);
      const port = Number(found[1]);
      resolve({
        url: 'http://127.0.0.1:' + port,
        stop: () => new Promise((done) => {
          server.once('exit', done);
          server.kill();
        }),
      });
    };
    server.stdout.on('data', heard);
    server.stderr.on('data', (data) => (said += data));
    server.once('exit', (code) => reject(new Error('the server ended (' + code + '): ' + said)));
  });
}

// The worker's state for the page: the caches of its builds, and its workers.
const workerState = (session) => session.page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  return {
    caches: (await caches.keys()).filter((name) => name.startsWith('clavimar-')),
    active: !!(registration && registration.active), waiting: !!(registration && registration.waiting),
    installing: !!(registration && registration.installing), controlled: !!navigator.serviceWorker.controller,
  };
});

async function waitFor(session, what, test, millis = 20000) {
  for (let waited = 0; waited < millis; waited += 100) {
    const state = await workerState(session).catch(() => null);
    if (state && test(state)) return state;
    await t.sleep(100);
  }
  throw new Error(what + ': the worker is ' + JSON.stringify(await workerState(session).catch((error) => error.message)));
}

// A start of the page whose failure tells the worker's state too: a start that waits on a new
// build's worker taking over shows it waiting there.
const reload = (session) => t.reload(session).catch(async (error) => {
  throw new Error(error.message + '; the worker is ' + JSON.stringify(await workerState(session).catch((fault) => fault.message)));
});

const kept = (session) => waitFor(session, 'one visit kept the page', (state) => state.active && !state.installing && state.caches.length === 1);

// The drill as the student meets it: the range menu drawn as the script host draws it, then C
// to C Position's question, answered from the keyboard.
async function drillRuns(session, words, what) {
  const menu = await t.canvasPicture(session);
  const png = await t.dump([], 'offline-menu-' + copies + '.png', { words });
  await t.canvasShows(session, await t.scaledLikeThePage(png, menu.width, menu.height), what + ': the range menu');
  await t.pressForScreen(session, 'KeyC');
  await t.answerRight(session, what);
}

async function startsOffline() {
  const server = await serve(copyOfSite());
  const session = await t.openPage({ base: server.url, midi });
  await kept(session);
  await server.stop();
  await session.page.goto(server.url + '/?--keyboard-strip=off&VGA2', { waitUntil: 'load' });
  await t.waitRunning(session);
  t.check((await workerState(session)).controlled, 'the page started with its server stopped, but not from its worker');
  await drillRuns(session, ['VGA2'], 'with the server stopped');
  t.noPageErrors(session, 'started offline');
  t.ok('after one visit the page starts with its server stopped, with the address\'s words, and runs the drill');
  await t.closePage(session);
}

async function newBuildTaken() {
  const folder = copyOfSite();
  const server = await serve(folder);
  const session = await t.openPage({ base: server.url, midi });
  const before = (await kept(session)).caches[0];
  const old = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
  fs.appendFileSync(path.join(folder, 'page.js'), '\nwindow.clavimarNewBuild = true;\n');
  listFiles(folder);
  t.check(fs.readFileSync(path.join(folder, 'sw.js'), 'utf8') !== old, 'a changed page.js left sw.js as it was');

  // The start that finds the new build runs on the old one whole, and keeps the new one meanwhile.
  await reload(session);
  t.check(!(await session.page.evaluate(() => window.clavimarNewBuild)), 'the start that found the new build ran its page.js already');
  await waitFor(session, 'the new build kept', (state) => state.waiting);
  await reload(session);
  t.check(await session.page.evaluate(() => window.clavimarNewBuild), 'the next start did not run the new page.js');
  const after = await waitFor(session, 'the old build dropped', (state) => state.caches.length === 1 && state.caches[0] !== before);
  t.ok('a new build is kept at the start that finds it and runs at the next (cache ' + before + ' replaced by ' + after.caches[0] + ')');

  await server.stop();
  await reload(session);
  t.check(await session.page.evaluate(() => window.clavimarNewBuild), 'with the server stopped the page went back to the old build');
  await t.pressForScreen(session, 'KeyC');
  await t.answerRight(session, 'the new build offline');
  t.noPageErrors(session, 'the new build');
  t.ok('the new build starts with its server stopped and runs the drill');
  await t.closePage(session);
}

// A host that serves a file other than the build listed (a copy half done) gets no worker.
async function mixedBuildRefused() {
  const folder = copyOfSite();
  fs.appendFileSync(path.join(folder, 'clavimar.js'), '\n// not of this build\n');
  const server = await serve(folder);
  const session = await t.openPage({ base: server.url, midi });
  // The page's own registration, joined: its worker ends installed or refused.
  const end = await session.page.evaluate(async () => {
    const registration = await navigator.serviceWorker.register('sw.js');
    const worker = registration.installing || registration.waiting || registration.active;
    if (!worker) return 'refused';
    while (!['activated', 'redundant'].includes(worker.state))
      await new Promise((resolve) => worker.addEventListener('statechange', resolve, { once: true }));
    return worker.state;
  });
  t.check(end === 'refused' || end === 'redundant', 'a site with a file not of its build got a worker: ' + end);
  const state = await workerState(session);
  t.check(!state.active && state.caches.length === 0, 'a refused build left a worker or its cache: ' + JSON.stringify(state));
  t.noPageErrors(session, 'the mixed build');
  t.ok('a site whose clavimar.js is not the one its worker lists is not kept, and the page runs all the same');
  await server.stop();
  await t.closePage(session);
}

// Chromium's own check, in a profile's window (a private window is never installable), and the
// manifest's PNG icons: each the program's icon at the size it names.
async function installable() {
  const server = await serve(copyOfSite());
  const browser = await t.launch();
  const page = await browser.newPage();
  await page.goto(server.url + '/', { waitUntil: 'load' });
  await t.waitRunning({ page });
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  t.check(manifest.errors.length === 0, 'the manifest has errors: ' + JSON.stringify(manifest.errors));
  let errors = [];
  for (let tries = 0; tries < 50; tries++) {
    ({ installabilityErrors: errors } = await cdp.send('Page.getInstallabilityErrors'));
    if (errors.length === 0) break;
    await t.sleep(200);
  }
  t.check(errors.length === 0, 'Chromium does not count the page installable: ' + JSON.stringify(errors));
  t.ok('Chromium counts the page installable');

  // The maskable icon is the same drawing shrunk into its safe zone (load.cjs looks at it).
  const icons = JSON.parse(manifest.data).icons.filter((icon) => icon.type === 'image/png' && !/maskable/.test(icon.purpose || ''));
  t.check(icons.length >= 2, 'the manifest names ' + icons.length + ' PNG icons');
  for (const icon of icons) {
    const size = Number(icon.sizes.split('x')[0]);
    const png = t.readPng(path.join(site, icon.src));
    t.check(png.width === size && png.height === size, icon.src + ' is ' + png.width + 'x' + png.height + ', not ' + icon.sizes);
    // Between two staff lines, and on the middle one, in the drawing's units (64 across).
    const at = (x, y) => Array.from(png.rgba.subarray(((Math.floor((y * size) / 64) * size) + Math.floor((x * size) / 64)) * 4).subarray(0, 3));
    t.check(t.same(at(12, 20), [0, 0, 0xAA]) && t.same(at(12, 32), [0xFF, 0xFF, 0xFF]),
      icon.src + ' is not the program\'s icon: ' + JSON.stringify([at(12, 20), at(12, 32)]));
  }
  t.ok('the manifest\'s PNG icons, ' + icons.map((icon) => icon.sizes).join(' and ') + ', are the program\'s icon');
  await page.close();
  await server.stop();
}

t.runChecks([
  ['the page starts with its server stopped', startsOffline],
  ['a new build taken at the next start', newBuildTaken],
  ['a mixed build refused', mixedBuildRefused],
  ['the page installable', installable],
]);
