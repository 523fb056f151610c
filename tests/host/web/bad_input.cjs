// Bad input: a flood of MIDI noise, storms of random keys over the menus, the options form and the
// practice, and storage that refuses. The page goes on, the next answer is judged, and what the
// program wrote on drive C: is there.
'use strict';

const t = require('./web_support.js');

// A repeatable random sequence, so that a failing storm can be run again.
function random(seed) {
  return () => {
    seed = (seed + 0x6D2B79F5) | 0;
    let x = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    x = (x + Math.imul(x ^ (x >>> 7), 61 | x)) ^ x;
    return ((x ^ (x >>> 14)) >>> 0) / 4294967296;
  };
}
const seed = Number(process.env.WEB_TEST_SEED || 20261225);

// Ends the practice at its report and the program, which starts again, and sees History.csv on
// drive C: hold it.
async function reportAndEnd(session, what) {
  await t.pressForScreen(session, 'Escape');
  await t.press(session, 'Space');
  await t.waitStartedAgain(session, 2, what + ': Space at the report');
  const history = ((await t.driveFile(session, 'History.csv')) || '').split('\r\n').filter((line) => line);
  t.check(history.length === 2 && t.historyLine.test(history[1]), what + ': History.csv holds ' + JSON.stringify(history));
  t.noPageErrors(session, what);
}

async function midiFlood() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  await t.pressForScreen(session, 'KeyC');
  const next = random(seed);
  const noise = Array.from({ length: 20000 }, () => Math.floor(next() * 256));
  // One message of half the noise, then the rest in messages of 1 to 200 bytes.
  await session.page.evaluate((bytes) => window.fakeMidi.play(bytes), noise.slice(0, 10000));
  for (let at = 10000; at < noise.length;) {
    const length = 1 + Math.floor(next() * 200);
    await session.page.evaluate((bytes) => window.fakeMidi.play(bytes), noise.slice(at, at + length));
    at += length;
  }
  await t.sleep(500);
  t.check(await session.page.evaluate(() => window.clavimarPage.running), 'the program stopped in the flood: ' + await t.lineOf(session, 'trouble'));
  const note = await t.answerRight(session, 'after 20000 bytes of noise');
  t.ok('after 20000 bytes of MIDI noise (seed ' + seed + ') the page judges note ' + note + ' right');
  await reportAndEnd(session, 'the MIDI flood');
  t.ok('after the flood the practice goes to its report and History.csv keeps it');
  await t.closePage(session);
}

const letters = [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ'].map((letter) => 'Key' + letter);
const digits = [...'0123456789'].map((digit) => 'Digit' + digit);
// F6 is the page's, from the PC's screen to the controls: the storms are the program's.
const functionKeys = Array.from({ length: 12 }, (_, i) => 'F' + (i + 1)).filter((key) => key !== 'F6');
const moving = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Tab'];
const editing = ['Backspace', 'Delete', 'Insert', 'Space', 'Minus', 'Equal', 'Comma', 'Period', 'Slash', 'Semicolon',
  'Quote', 'BracketLeft', 'BracketRight', 'Backslash', 'Backquote', 'Numpad0', 'Numpad7', 'NumpadAdd'];
const modifiers = ['ShiftLeft', 'ControlLeft', 'AltLeft', 'ShiftRight', 'CapsLock'];

// Random keydowns and keyups of these keys, several held at once at times; all let go at the end.
async function storm(session, keys, count, next) {
  const held = new Set();
  for (let i = 0; i < count; i++) {
    const key = keys[Math.floor(next() * keys.length)];
    if (held.has(key)) {
      held.delete(key);
      await session.page.keyboard.up(key);
    } else {
      held.add(key);
      await session.page.keyboard.down(key);
    }
  }
  for (const key of held) await session.page.keyboard.up(key);
}

async function keyStorms() {
  // An output with no input: the piano keys are on, and the verdicts are heard.
  const session = await t.openPage({ midi: { outputsOnly: ['Synth'] } });
  const next = random(seed + 1);
  const picture = await t.canvasPicture(session);
  const menu = await t.scaledLikeThePage(await t.dump([], 'storm-menu.png'), picture.width, picture.height);

  // The options form: every key but those that leave it, Enter and Esc (Ctrl makes them of M and
  // [ too); then Esc, once more should a help box or a message be up, brings the menu back in its
  // colours.
  await t.pressForScreen(session, 'KeyO');
  await storm(session, [...letters, ...digits, ...functionKeys, ...moving, ...editing, 'ShiftLeft', 'AltLeft', 'CapsLock'], 1500, next);
  await t.sleep(300);
  for (let tries = 0; tries < 3 && t.differingPixels(await t.canvasPicture(session), menu) !== 0; tries++) {
    await t.press(session, 'Escape');
    await t.sleep(300);
  }
  await t.canvasShows(session, menu, 'storm-menu');
  t.ok('after 1500 random keys in the options form, Esc brings back the range menu');

  // The menu: the keys that move and do nothing else. The menu then shows one of its lines chosen,
  // as the script host draws it after that many Downs.
  await storm(session, [...moving, ...functionKeys, ...modifiers], 500, next);
  await t.sleep(300);
  const moved = await t.canvasPicture(session);
  const downs = await Promise.all(Array.from({ length: 18 }, (_, k) =>
    t.dump(Array(k).fill('key Down'), 'storm-menu-' + k + '.png')));
  let line = -1;
  for (let k = 0; k < downs.length && line < 0; k++)
    if (t.differingPixels(moved, await t.scaledLikeThePage(downs[k], moved.width, moved.height)) === 0) line = k;
  if (line < 0) await t.canvasShows(session, menu, 'storm-menu-moved');
  t.ok('after 500 random moving keys the range menu shows its line ' + (line + 1) + ' chosen, as the script host draws it');

  // The practice: every key but Esc; Ctrl and Alt left out, which make Q the program's (the end).
  await t.pressForScreen(session, 'KeyC');
  await storm(session, [...letters, ...digits, ...functionKeys, ...moving, ...editing, 'ShiftLeft', 'Enter'], 2000, next);
  await t.sleep(500);
  t.check(await session.page.evaluate(() => window.clavimarPage.running), 'the program stopped in the storm');
  const keysLine = await t.lineOf(session, 'keys');
  const octave = /Z is C(\d)/.exec(keysLine);
  t.check(octave, 'after the storm the piano keys line says: ' + keysLine);
  for (let moves = Number(octave[1]) - 3; moves !== 0; moves += moves > 0 ? -1 : 1) await t.press(session, moves > 0 ? 'PageDown' : 'PageUp');
  t.check((await t.lineOf(session, 'keys')).includes('Z is C3'), 'PgUp and PgDn did not bring Z back to C3');
  // The piano keys of C Position, each judged before the next, until one is right.
  let right = null;
  for (const key of ['KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB', 'KeyQ', 'KeyW', 'KeyE', 'KeyR', 'KeyT']) {
    const before = t.verdictsIn(await t.sent(session)).length;
    await t.press(session, key);
    await session.page.waitForFunction((before) => window.fakeMidi.sent.filter((entry) => entry[1][0] === 0x99 && entry[1][2] === 100)
      .length > before, { timeout: 5000 }, before).catch(() => { throw new Error('after the storm the piano key ' + key + ' was not judged'); });
    const verdicts = t.verdictsIn(await t.sent(session));
    if (t.same(verdicts[verdicts.length - 1], t.rightSound)) {
      right = key;
      break;
    }
  }
  t.check(right, 'after the storm no piano key of C Position answered right');
  const shown = await t.canvasPicture(session);
  t.check(shown.rgba.some((byte, i) => i % 4 !== 3 && byte !== 0), 'after the storm the canvas is black');
  t.ok('after 2000 random keys in the practice the piano key ' + right + ' answers right, on a drawn screen');
  await reportAndEnd(session, 'the key storms');
  t.ok('after the storms the practice goes to its report and History.csv keeps it');
  await t.closePage(session);
}

async function storageRefused(how) {
  const session = await t.openPage({ storage: how, midi: { ports: ['Keystation 49'] } });
  const trouble = await t.lineOf(session, 'trouble');
  t.check(trouble.startsWith('Storage: ') && trouble.includes('nothing is kept'), 'with storage that ' + how + ' the page says: ' +
    JSON.stringify(trouble));
  await t.pressForScreen(session, 'KeyC');
  await t.answerRight(session, 'with storage that ' + how);
  await reportAndEnd(session, 'with storage that ' + how);
  t.ok('with storage that ' + how + ' the page says so (' + trouble + ') and the drill goes on to its report');
  await t.closePage(session);
}

t.runChecks([
  ['a MIDI flood', midiFlood],
  ['key storms', keyStorms],
  ...['throws', 'errors'].map((how) => ['storage that ' + how, () => storageRefused(how)]),
]);
