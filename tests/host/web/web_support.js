// What the browser tests share: Chromium with the page, a fake Web MIDI, the canvas's pixels, the
// script host's runs and pictures, and the checks' ok and FAIL lines. run.sh serves the page and
// sets WEB_TEST_URL, WEB_TEST_WORK (a temporary folder), CLAVIMAR, CLAVIMAR_SCALE_PICTURE and
// LISTEN_CORPUS (which renders recordings of notes for the page's microphone).
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFile } = require('child_process');
const puppeteer = require('puppeteer-core');

const baseUrl = process.env.WEB_TEST_URL;
const work = process.env.WEB_TEST_WORK;
const clavimar = process.env.CLAVIMAR;
const scalePicture = process.env.CLAVIMAR_SCALE_PICTURE;

const sleep = (millis) => new Promise((resolve) => setTimeout(resolve, millis));

// --- Checks -----------------------------------------------------------------------------------

let failures = 0;
function ok(what) { console.log('ok: ' + what); }

// Runs each check in turn; a failure is printed and the next check goes on.
async function runChecks(checks) {
  for (const [name, check] of checks) {
    try {
      await check();
    } catch (error) {
      failures++;
      console.log('FAIL: ' + name + ': ' + (error && error.stack && process.env.WEB_TEST_STACK ? error.stack : error.message || error));
    }
  }
  await closeBrowser();
  process.exit(failures ? 1 : 0);
}

function check(condition, what) {
  if (!condition) throw new Error(what);
}

// --- Chromium and the page ----------------------------------------------------------------------

let browser = null;
// A test's own flags for Chromium (a fake microphone, say), for the browser launched next.
let launchFlags = [];
async function launch() {
  if (!browser)
    browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
      args: ['--no-sandbox', ...launchFlags] });
  return browser;
}
function useLaunchFlags(flags) { launchFlags = flags; }
async function closeBrowser() {
  if (browser) await browser.close().catch(() => {});
  browser = null;
}

// A Web MIDI that the test plays: `ports` lists [name] pairs of an input and an output with that
// name, `outputsOnly` a device with no input, `inputsOnly` one with no output, `reject` refuses
// access. window.fakeMidi.sent holds each message the page sent, as [output's name, bytes];
// plug(name) adds a device as a USB keyboard plugged in does, unplug(name) takes it away as the
// browser does (its ports stay listed, disconnected); play(bytes) sends from the chosen input.
function installFakeMidi(config) {
  const access = { inputs: new Map(), outputs: new Map(), onstatechange: null, sysexEnabled: false };
  const sent = [];
  let count = 0;
  const add = (name, withInput, withOutput = true) => {
    const id = 'port-' + ++count;
    if (withInput) access.inputs.set(id, { id, name, state: 'connected', type: 'input', connection: 'open', onmidimessage: null });
    if (withOutput)
      access.outputs.set(id, { id, name, state: 'connected', type: 'output', connection: 'open',
        send(bytes) { sent.push([name, Array.from(bytes)]); } });
    return id;
  };
  for (const name of config.ports || []) add(name, true);
  for (const name of config.outputsOnly || []) add(name, false);
  for (const name of config.inputsOnly || []) add(name, true, false);
  window.fakeMidi = {
    sent,
    plug(name) {
      const id = add(name, true);
      if (access.onstatechange) access.onstatechange({ port: access.inputs.get(id) });
    },
    unplug(name) {
      for (const port of [...access.inputs.values(), ...access.outputs.values()])
        if (port.name === name && port.state !== 'disconnected') {
          port.state = 'disconnected';
          port.connection = 'closed';
          if (access.onstatechange) access.onstatechange({ port });
        }
    },
    // Gives whether a port was listening.
    play(bytes) {
      for (const input of access.inputs.values())
        if (input.onmidimessage) {
          input.onmidimessage({ data: Uint8Array.from(bytes), timeStamp: performance.now() });
          return true;
        }
      return false;
    },
  };
  navigator.requestMIDIAccess = config.reject
    ? () => Promise.reject(new DOMException('The user refused MIDI', 'NotAllowedError'))
    : () => Promise.resolve(access);
}

// Storage that refuses: indexedDB.open throws, or its request fails.
function installRefusingStorage(how) {
  indexedDB.open = (...args) => {
    if (how === 'throws') throw new DOMException('The storage is closed to this page', 'SecurityError');
    const failing = { error: new DOMException('The disk is full', 'QuotaExceededError'), onerror: null, onsuccess: null,
      onupgradeneeded: null, onblocked: null };
    setTimeout(() => failing.onerror && failing.onerror({ target: failing, preventDefault() {} }), 0);
    return failing;
  };
}

// Opens the page in a context of its own (its own storage, kept across reloads of this page) and
// waits until the program runs. Options: words (the address's), width, height, scale (device
// pixels to a CSS pixel), touch (a touch screen, as a phone's or a tablet's), midi
// (installFakeMidi's config), storage ('throws' or 'errors'), base
// (another server's address than run.sh's), before (a function and its argument that the page
// runs before its own scripts), strip (the strip of piano keys below the picture; off
// unless asked, so the canvas is the picture's), ends (wait until the program has ended instead).
async function openPage(options = {}) {
  const context = await (await launch()).createBrowserContext();
  const page = await context.newPage();
  const session = { page, context, errors: [], options };
  page.on('pageerror', (error) => session.errors.push(error.message));
  await page.setViewport({ width: options.width || 1280, height: options.height || 1100,
    deviceScaleFactor: options.scale || 1, isMobile: !!options.touch, hasTouch: !!options.touch });
  if (options.midi) await page.evaluateOnNewDocument(installFakeMidi, options.midi);
  if (options.storage) await page.evaluateOnNewDocument(installRefusingStorage, options.storage);
  if (options.before) await page.evaluateOnNewDocument(...options.before);
  const words = (options.strip ? [] : ['--keyboard-strip=off']).concat(options.words || []);
  await page.goto((options.base || baseUrl) + '/?' + words.join('&'), { waitUntil: 'load' });
  if (options.ends) await waitEnded(session);
  else await waitRunning(session);
  if (options.canvas) await fitCanvas(session, options.canvas);
  return session;
}

// The viewport grown or shrunk until the canvas is this many device pixels: what the page shows
// above its screen (the lines, the controls) takes rows of its own.
async function fitCanvas(session, [width, height]) {
  const scale = session.options.scale || 1;
  for (let tries = 0; tries < 5; tries++) {
    const box = await session.page.evaluate(() => {
      const screen = document.getElementById('screen');
      const canvas = document.getElementById('canvas');
      return { width: screen.clientWidth, height: screen.clientHeight, canvas: [canvas.width, canvas.height] };
    });
    if (box.canvas[0] === width && box.canvas[1] === height) return;
    const viewport = session.page.viewport();
    await session.page.setViewport({ ...viewport, height: viewport.height + Math.ceil(height / scale - box.height),
      width: viewport.width + Math.ceil(width / scale - box.width) });
    await sleep(300);
  }
}

// A start takes well under a second on two cores; the limit only ends a start that hangs, and
// the failure says where the page stood.
async function waitRunning(session) {
  await session.page.waitForFunction(() => window.clavimarPage && window.clavimarPage.running && window.clavimarPage.frames > 0,
    { timeout: 20000 }).catch(async (error) => {
    throw new Error('the program did not start (' + error.message + '): ' + await whereThePageStands(session));
  });
}

// The page's address and loading, the program's state, its trouble line, and its worker.
function whereThePageStands(session) {
  return session.page.evaluate(() => {
    const page = window.clavimarPage;
    const worker = navigator.serviceWorker && navigator.serviceWorker.controller;
    const trouble = document.getElementById('trouble');
    return JSON.stringify({
      address: location.href, document: document.readyState, visibility: document.visibilityState,
      program: page ? { running: page.running, ended: !!page.ended, aborted: !!page.aborted, frames: page.frames } : 'none',
      trouble: trouble ? trouble.textContent : null, worker: worker ? worker.state : 'none',
    });
  }).catch((error) => 'the page could not be asked (' + error.message + ')');
}

// For a start that ends at once (the program refused its words, say).
async function waitEnded(session) {
  await session.page.waitForFunction(() => window.clavimarPage && window.clavimarPage.ended, { timeout: 20000 });
}

// After the program's end, or a start asked for: the run of this page that has started, in place.
async function waitStartedAgain(session, runs, what) {
  await session.page.waitForFunction((runs) => window.clavimarPage.runs === runs && window.clavimarPage.running &&
    !window.clavimarPage.ended, { timeout: 10000 }, runs)
    .catch(() => { throw new Error(what + ': the program did not start again in the page'); });
}

async function reload(session) {
  // Leaving mid-practice asks first; the reload goes on.
  const leave = (dialog) => dialog.type() === 'beforeunload' && dialog.accept();
  session.page.on('dialog', leave);
  await session.page.reload({ waitUntil: 'load' }).finally(() => session.page.off('dialog', leave));
  await waitRunning(session);
}

async function closePage(session) {
  await session.context.close().catch(() => {});
}

function noPageErrors(session, what) {
  check(session.errors.length === 0, what + ': the page threw: ' + session.errors.join(' | '));
}

const lineOf = (session, id) => session.page.$eval('#' + id, (element) => element.textContent);

// Clicks a control in the bar's panel, opening the panel first where it is closed.
async function clickControl(session, selector) {
  await session.page.evaluate(() => {
    if (document.getElementById('controls').hidden) document.getElementById('controls-open').click();
  });
  await session.page.click(selector);
}

// --- Keys and MIDI ------------------------------------------------------------------------------

// Keys in the script host's names, pressed one at a time as a person would, each let go before
// the next; a quoted text is typed.
async function press(session, ...keys) {
  for (const key of keys) {
    await session.page.keyboard.press(key);
    await sleep(40);
  }
}

// Presses a key that brings a new screen, and waits until it is drawn: a frame after the key, then
// none for a while, or a blinking cursor's frames for a second.
async function pressForScreen(session, key) {
  const frames = () => session.page.evaluate(() => window.clavimarPage.frames);
  const before = await frames();
  await session.page.keyboard.press(key);
  let seen = before, since = null;
  for (let tries = 0; tries < 100; tries++) {
    await sleep(100);
    const now = await frames();
    if (now > before && since === null) since = tries;
    if ((now === seen && now > before) || (since !== null && tries - since >= 10)) return;
    seen = now;
  }
  throw new Error(key + ' brought no new screen');
}

// What the page sent, as messages.
const sent = (session) => session.page.evaluate(() => window.fakeMidi.sent.map((entry) => entry[1]));

// Waits until the page has sent `count` messages, and a moment more for any that follow.
async function waitSent(session, count, what) {
  try {
    await session.page.waitForFunction((count) => window.fakeMidi.sent.length >= count, { timeout: 5000 }, count);
  } catch (error) {
    throw new Error(what + ': the page sent ' + JSON.stringify(await sent(session)) + ', fewer than ' + count + ' messages');
  }
  await sleep(150);
}

// The program's bytes cut into messages as the MIDI cable carries them: a data byte goes with the
// status byte last sent (running status), and data bytes before any status byte are no message.
function messagesOf(bytes) {
  const messages = [];
  let status = 0, message = null;
  const dataBytes = (status) => ([0xC0, 0xD0].includes(status & 0xF0) ? 1 : 2);
  for (const byte of bytes) {
    if (byte >= 0x80) {
      status = byte;
      message = [byte];
    } else if (status) {
      if (!message) message = [status];
      message.push(byte);
    }
    if (message && message.length === 1 + dataBytes(status)) {
      messages.push(message);
      message = null;
    }
  }
  return messages;
}

// The answer events of the options' defaults: the right answer's tambourine (note 54) and the
// wrong answer's splash cymbal (55), on the drum channel.
const rightSound = [0x99, 54, 100], wrongSound = [0x99, 55, 100];
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const verdictsIn = (messages) => messages.filter((m) => same(m, rightSound) || same(m, wrongSound));

// Plays the notes of C Position in turn on the fake input, each judged before the next, until one
// is right; gives that note.
async function answerRight(session, what) {
  for (const note of [48, 50, 52, 53, 55, 60, 62, 64, 65, 67]) {
    const before = verdictsIn(await sent(session)).length;
    check(await session.page.evaluate((note) => window.fakeMidi.play([0x90, note, 0x40]), note), what + ': no input port listens');
    await session.page.waitForFunction((before) => window.fakeMidi.sent.filter((entry) =>
      entry[1][0] === 0x99 && entry[1][2] === 100).length > before, { timeout: 5000 }, before)
      .catch(async () => { throw new Error(what + ': note ' + note + ' was not judged: ' + JSON.stringify(await sent(session))); });
    await session.page.evaluate((note) => window.fakeMidi.play([0x80, note, 0x40]), note);
    const verdicts = verdictsIn(await sent(session));
    if (same(verdicts[verdicts.length - 1], rightSound)) return note;
  }
  throw new Error(what + ': no note of C Position answered the question right');
}

// A file of drive C: as the page's program sees it, and as the browser's storage holds it (null
// where it holds none).
const driveFile = (session, name) => session.page.evaluate((name) => {
  try { return Module.FS.readFile('/clavimar/' + name, { encoding: 'utf8' }); } catch (error) { return null; }
}, name);
const storedFile = (session, name) => session.page.evaluate((name) => new Promise((resolve, reject) => {
  const request = indexedDB.open('/clavimar');
  request.onerror = () => reject(request.error);
  request.onsuccess = () => {
    const db = request.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
    const get = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/clavimar/' + name);
    get.onsuccess = () => {
      db.close();
      resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null);
    };
    get.onerror = () => reject(get.error);
  };
}), name);

// A practice's line in History.csv: C Position, the questions asked, seen to its report.
const historyLine = /^[0-9-]+ [0-9:]+,0,"C Position",[1-9][0-9]*,[0-9]+,[0-9]+,[0-9]+,[0-9]+\.[0-9]{2}$/;

// --- The script host ------------------------------------------------------------------------------

let runs = 0;
// Runs the script host on these lines; gives its exit code, standard error and the MIDI log's
// data bytes. Options: words (program words and host options), drive (a drive C: folder).
function scriptHost(lines, options = {}) {
  const name = path.join(work, 'script-' + ++runs);
  fs.writeFileSync(name + '.script', lines.join('\n') + '\n');
  const args = ['--script=' + name + '.script', '--midi-log=' + name + '.midi'];
  if (options.drive) args.push('--drive-c=' + options.drive);
  args.push(...(options.words || []));
  return new Promise((resolve) => {
    execFile(clavimar, args, { encoding: 'utf8' }, (error, stdout, stderr) => {
      const log = fs.existsSync(name + '.midi') ? fs.readFileSync(name + '.midi', 'utf8') : '';
      const bytes = log.split('\n').filter((line) => line.startsWith('data ')).map((line) => parseInt(line.slice(5), 16));
      resolve({ code: error ? (error.code ?? 1) : 0, stderr, bytes });
    });
  });
}

// The script host's dump-png after these lines, at `file` in the work folder (the run ends there,
// the program still waiting).
async function dump(lines, file, options = {}) {
  const png = path.join(work, file);
  const result = await scriptHost([...lines, 'dump-png ' + png], options);
  check(fs.existsSync(png), 'the script host made no picture for ' + file + ': ' + result.stderr);
  return png;
}

// --- Pictures -------------------------------------------------------------------------------------

// An 8-bit RGB or RGBA PNG without interlace, as the script host writes them: { width, height, rgba }.
function readPng(file) {
  const data = fs.readFileSync(file);
  let offset = 8, width = 0, height = 0, channels = 3;
  const parts = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset), type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      check(body[8] === 8 && (body[9] === 2 || body[9] === 6) && body[12] === 0, file + ': not an 8-bit RGB PNG');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') parts.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(parts));
  const stride = width * channels, rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? rows[y * stride + i - channels] : 0, up = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const corner = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      rows[y * stride + i] = (line[i] + predicted) & 0xFF;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 0xFF);
  for (let p = 0; p < width * height; p++) rows.copy(rgba, p * 4, p * channels, p * channels + 3);
  return { width, height, rgba };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  for (let k = 0; k < 8; k++) n = n & 1 ? 0xEDB88320 ^ (n >>> 1) : n >>> 1;
  return n >>> 0;
});
function crc32(buffer) {
  let crc = 0xFFFFFFFF;
  for (const byte of buffer) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
  return (crc ^ 0xFFFFFFFF) >>> 0;
}
// For KEEP=1: a picture to look at.
function writePng(file, { width, height, rgba }) {
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

// What the canvas holds now, in its device pixels.
async function canvasPicture(session) {
  const { width, height, data } = await session.page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  return { width, height, rgba: Buffer.from(data, 'base64') };
}

// The canvas's picture of a dump: scaled natively, as the page scales it, into that many pixels.
// With `wholeRows`, each canvas row is one of the dump's, as the page shows the question.
function scaledLikeThePage(png, width, height, wholeRows = false) {
  const out = png.replace(/\.png$/, '') + '-' + width + 'x' + height + (wholeRows ? '-rows' : '') + '.rgba';
  return new Promise((resolve, reject) => {
    execFile(scalePicture, [png, String(width), String(height), out].concat(wholeRows ? ['whole-rows'] : []), (error, stdout, stderr) => {
      if (error) return reject(new Error('the native scaling failed: ' + stderr));
      resolve({ width, height, rgba: fs.readFileSync(out) });
    });
  });
}

// The dump with each pixel repeated `factor` times each way, as a whole-number scale shows it.
function repeated(png, factor) {
  const picture = readPng(png), width = picture.width * factor, height = picture.height * factor;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++)
      picture.rgba.copy(rgba, (y * width + x) * 4, ((Math.floor(y / factor) * picture.width) + Math.floor(x / factor)) * 4,
        ((Math.floor(y / factor) * picture.width) + Math.floor(x / factor)) * 4 + 4);
  return { width, height, rgba };
}

function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let count = 0;
  for (let i = 0; i < a.rgba.length; i += 4) if (a.rgba.readUInt32BE(i) !== b.rgba.readUInt32BE(i)) count++;
  return count;
}

// Waits up to 5 s for the canvas to show exactly `expected` (a blinking cursor comes and goes
// meanwhile); KEEP=1 keeps both pictures in the work folder.
async function canvasShows(session, expected, name) {
  let picture, differ = Infinity;
  for (let tries = 0; tries < 60; tries++) {
    picture = await canvasPicture(session);
    differ = differingPixels(picture, expected);
    if (differ === 0) break;
    await sleep(80);
  }
  if (process.env.KEEP === '1') {
    writePng(path.join(work, name + '-canvas.png'), picture);
    writePng(path.join(work, name + '-expected.png'), expected);
    await session.page.screenshot({ path: path.join(work, name + '-page.png') });
  }
  check(differ === 0, name + ': the canvas is ' + picture.width + 'x' + picture.height + ', and ' + differ +
    ' pixels differ from the ' + expected.width + 'x' + expected.height + ' expected (KEEP=1 to look)');
  return picture;
}

// Where the page puts the 4:3 picture in its canvas (PlaceScreen): the largest, centred.
function placed(width, height) {
  const [w, h] = width * 3 >= height * 4 ? [Math.floor((2 * height * 4 + 3) / 6), height] : [width, Math.floor((2 * width * 3 + 4) / 8)];
  return { x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), width: w, height: h };
}

// The note asked comes from the time the program started, which the page cannot share with the
// script host: finds a start time at which the script host, after these lines, draws what the
// canvas shows, each of its rows one of the dump's as the page shows the question (unless
// options.wholeRows is false). Gives { clock, png }.
async function findStart(lines, canvas, name, options = {}) {
  const tried = new Map();
  const clocks = [];
  for (const second of ['00', '01', '02'])
    for (let hundredth = 0; hundredth < 100; hundredth++) clocks.push('12:00:' + second + '.' + String(hundredth).padStart(2, '0'));
  for (let i = 0; i < clocks.length; i += 16) {
    const batch = clocks.slice(i, i + 16);
    const pngs = await Promise.all(batch.map((clock, j) => dump(['clock ' + clock, ...lines], name + '-' + (i + j) + '.png', options)));
    for (let j = 0; j < batch.length; j++) {
      const key = fs.readFileSync(pngs[j]).toString('base64');
      if (tried.has(key)) continue;
      tried.set(key, true);
      const expected = await scaledLikeThePage(pngs[j], canvas.width, canvas.height, options.wholeRows !== false);
      if (differingPixels(canvas, expected) === 0) return { clock: batch[j], png: pngs[j] };
    }
  }
  throw new Error(name + ': the canvas matches none of the ' + tried.size + ' screens the script host draws from 12:00:00 to 12:00:02.99');
}

// The note that answers the question after these lines right, from that start time.
async function askedNote(clock, lines, options = {}) {
  const notes = Array.from({ length: 61 }, (_, i) => 36 + i);
  const results = await Promise.all(notes.map((note) =>
    scriptHost(['clock ' + clock, ...lines, 'midi 90 ' + note.toString(16).toUpperCase() + ' 40'], options)));
  const right = notes.filter((note, i) => same(verdictsIn(messagesOf(results[i].bytes))[0], rightSound));
  check(right.length >= 1, 'no note answers the question from ' + clock + ' right');
  return right[0];
}

module.exports = {
  placed, findStart, askedNote, launch, useLaunchFlags, waitRunning, waitEnded, waitStartedAgain,
  work, sleep, ok, check, runChecks, openPage, reload, closePage, noPageErrors, lineOf, clickControl, press, pressForScreen, sent, answerRight, driveFile, storedFile, historyLine, waitSent,
  messagesOf, rightSound, wrongSound, same, verdictsIn, scriptHost, dump, readPng, writePng, canvasPicture,
  scaledLikeThePage, repeated, differingPixels, canvasShows,
};
