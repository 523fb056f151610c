// The strip of piano keys below the picture: the menu's picture above it is the script host's; a
// click and a touch answer a question, the key played lighting green or red and the key asked yellow
// after two wrong tries; two fingers sound two notes, each ending on its own lift; a drag moves
// from key to key; the strip hides in a small page, saying why, and comes back; the Strip box turns
// it off and on.
'use strict';

const t = require('./web_support.js');

const rightColour = '30b040', wrongColour = 'd83030', hintColour = 'f0d040', whiteKey = 'f2f2f2';

// The strip's layout in the canvas, as the program laid it out: its rows, and a point on a key
// where only the key's colour is (a white key's below the black keys, above its labels); null
// while the strip is hidden.
async function stripLayout(session) {
  const layout = JSON.parse(await session.page.evaluate(() => UTF8ToString(Module._clavimar_strip_layout())));
  if (layout.top === undefined) return null;
  const black = (note) => [1, 3, 6, 8, 10].includes(note % 12);
  const blackHeight = layout.keys[layout.lowest + 1][3];
  const point = (note) => {
    const key = layout.keys[note];
    if (!key) return null;
    const [x, y, width, height] = key;
    if (black(note)) return { x: x + Math.floor(width / 2), y: y + Math.floor(height / 2) };
    return { x: x + Math.floor(width / 2), y: y + blackHeight + 4 };
  };
  return { top: layout.top, stripHeight: layout.height, lowest: layout.lowest, highest: layout.highest, point };
}

// The strip once it spans these notes: the practice's canvas is laid out again after its screen.
async function stripSpanning(session, lowest, highest) {
  for (let tries = 0; tries < 60; tries++) {
    const strip = await stripLayout(session);
    if (strip && strip.lowest <= lowest && strip.highest >= highest) return strip;
    await t.sleep(50);
  }
  throw new Error('the strip never spanned ' + lowest + ' to ' + highest);
}

async function canvasSize(session) {
  return session.page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
}

// The canvas point's colour, as six hex digits.
function colourAt(session, point) {
  return session.page.evaluate(({ x, y }) => {
    const [r, g, b] = document.getElementById('canvas').getContext('2d').getImageData(x, y, 1, 1).data;
    return [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('');
  }, point);
}

async function waitColour(session, point, colours, what) {
  let colour;
  for (let tries = 0; tries < 40; tries++) {
    colour = await colourAt(session, point);
    if (colours.includes(colour)) return colour;
    await t.sleep(25);
  }
  throw new Error(what + ': the key is ' + colour + ', not ' + colours.join(' or '));
}

// The canvas point in CSS pixels of the page, where the mouse and the fingers go.
function pagePoint(session, point) {
  return session.page.evaluate(({ x, y }) => {
    const canvas = document.getElementById('canvas'), box = canvas.getBoundingClientRect();
    return { x: box.left + ((x + 0.5) * box.width) / canvas.width, y: box.top + ((y + 0.5) * box.height) / canvas.height };
  }, point);
}

// Each message the student played, as the page's other scripts hear them, from when this is first called.
async function listenHeard(session) {
  await session.page.evaluate(() => {
    window.heardByTest = [];
    window.clavimarPage.listen('heard', (bytes) => window.heardByTest.push(Array.from(bytes)));
  });
}
const heard = (session) => session.page.evaluate(() => window.heardByTest.splice(0));
const sounds = (session, note) => session.page.evaluate((note) => Module._clavimar_note_sounds(note) === 1, note);

async function waitHeard(session, expected, what) {
  let got = [];
  for (let tries = 0; tries < 40 && got.length < expected.length; tries++) {
    got = got.concat(await heard(session));
    if (got.length < expected.length) await t.sleep(25);
  }
  t.check(t.same(got, expected), what + ': heard ' + JSON.stringify(got) + ', not ' + JSON.stringify(expected));
}

const verdictCount = (session) => session.page.evaluate(() =>
  window.fakeMidi.sent.filter((entry) => entry[1][0] === 0x99 && entry[1][2] === 100).length);

// Plays a key of the strip by `how` ('click' or 'touch') and waits for the verdict; gives whether
// it was right, having checked the key's colour for it.
async function playForVerdict(session, strip, note, how) {
  const before = await verdictCount(session);
  const at = await pagePoint(session, strip.point(note));
  if (how === 'click') await session.page.mouse.click(at.x, at.y);
  else await session.page.touchscreen.tap(at.x, at.y);
  await session.page.waitForFunction((before) => window.fakeMidi.sent.filter((entry) =>
    entry[1][0] === 0x99 && entry[1][2] === 100).length > before, { timeout: 5000 }, before)
    .catch(() => { throw new Error('a ' + how + ' on note ' + note + ' was not judged'); });
  const verdicts = t.verdictsIn(await t.sent(session));
  const right = t.same(verdicts[verdicts.length - 1], t.rightSound);
  await waitColour(session, strip.point(note), [right ? rightColour : wrongColour], 'note ' + note + ' played by ' + how);
  return right;
}

// The white keys of the notes C Position asks, C3 to G4, in turn until one is right; after two
// wrong tries the key asked is yellow, and it answers right.
async function answerByStrip(session, how) {
  const strip = await stripSpanning(session, 48, 67);
  await t.sleep(100);
  const tried = [];
  for (const note of [48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67]) {
    if (await playForVerdict(session, strip, note, how)) return { note, tried };
    tried.push(note);
    if (tried.length < 2) continue;
    await t.sleep(50);
    const lit = [];
    for (let asked = strip.lowest; asked <= strip.highest; asked++)
      if (![1, 3, 6, 8, 10].includes(asked % 12) && (await colourAt(session, strip.point(asked))) === hintColour) lit.push(asked);
    t.check(lit.length === 1, 'after two wrong tries by ' + how + ' the yellow keys are ' + JSON.stringify(lit));
    t.check(await playForVerdict(session, strip, lit[0], how), 'the yellow key ' + lit[0] + ' did not answer right');
    return { note: lit[0], tried };
  }
  throw new Error('no key of the strip answered the question by ' + how);
}

// Tall enough for the menu's whole picture with the strip under it.
const openWithStrip = (options = {}) => t.openPage({ strip: true, midi: { outputsOnly: ['Synth'] }, height: 1300, ...options });

async function answersByClickAndTouch() {
  const session = await openWithStrip();
  const [width, height] = await canvasSize(session);
  const strip = await stripLayout(session);
  t.check(strip && strip.top === Math.floor((width * 3) / 4) && height === strip.top + strip.stripHeight,
    'the canvas is ' + width + 'x' + height + ', not the menu\'s whole 4:3 picture with the strip under it');
  const picture = await t.canvasPicture(session);
  const above = { width, height: strip.top, rgba: picture.rgba.subarray(0, width * strip.top * 4) };
  const menu = await t.scaledLikeThePage(await t.dump([], 'strip-menu.png'), width, strip.top);
  t.check(t.differingPixels(above, menu) === 0, 'above the strip the canvas is not the script host\'s range menu');
  t.check(await colourAt(session, strip.point(60)) === whiteKey, 'no white key at C4 under the picture');
  t.ok('the canvas is ' + width + 'x' + height + ': the range menu as the script host draws it, the strip under it');

  await t.pressForScreen(session, 'KeyC');
  const told = ({ note, tried }) => (tried.length ? tried.join(', ') + ' red, ' : '') +
    (tried.length >= 2 ? 'then ' + note + ' yellow and ' : '') + note + ' green';
  t.ok('a click on the strip answers: ' + told(await answerByStrip(session, 'click')));
  // The next question comes after the right answer's moment.
  await t.sleep(1500);
  t.ok('a touch on the strip answers: ' + told(await answerByStrip(session, 'touch')));
  t.noPageErrors(session, 'the answers by the strip');
  await t.closePage(session);
}

async function fingersAndDrag() {
  const session = await openWithStrip();
  const strip = await stripLayout(session);
  await listenHeard(session);
  const cdp = await session.page.createCDPSession();
  const [c4, g4] = [await pagePoint(session, strip.point(60)), await pagePoint(session, strip.point(67))];
  const finger = (id, at) => ({ x: at.x, y: at.y, id });
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [finger(1, c4), finger(2, g4)]);
  await waitHeard(session, [[0x90, 60, 100], [0x90, 67, 100]], 'two fingers down');
  t.check(await sounds(session, 60) && await sounds(session, 67), 'two fingers down do not sound both notes');
  // A touchEnd names the fingers lifted.
  await touch('touchEnd', [finger(1, c4)]);
  await waitHeard(session, [[0x80, 60, 100]], 'the first finger lifted');
  t.check(!(await sounds(session, 60)) && await sounds(session, 67), 'lifting the first finger did not end its note alone');
  await touch('touchEnd', [finger(2, g4)]);
  await waitHeard(session, [[0x80, 67, 100]], 'the second finger lifted');
  t.check(!(await sounds(session, 67)), 'lifting the second finger did not end its note');
  t.ok('two fingers sound C4 and G4; each lift ends its own note');

  const e4 = await pagePoint(session, strip.point(64));
  await session.page.mouse.move(c4.x, c4.y);
  await session.page.mouse.down();
  await session.page.mouse.move(e4.x, e4.y, { steps: 4 });
  await session.page.mouse.up();
  const played = await (async () => { await t.sleep(200); return heard(session); })();
  const ons = played.filter((m) => m[0] === 0x90).map((m) => m[1]);
  t.check(ons[0] === 60 && ons[ons.length - 1] === 64 && ons.every((note, i) => i === 0 || note > ons[i - 1]),
    'a drag from C4 to E4 played ' + JSON.stringify(played));
  const sounding = [];
  for (let note = 36; note <= 96; note++) if (await sounds(session, note)) sounding.push(note);
  t.check(sounding.length === 0 && played.filter((m) => m[0] === 0x80).length === ons.length,
    'after the drag notes still sound: ' + JSON.stringify(sounding) + ', heard ' + JSON.stringify(played));
  t.ok('a drag from C4 to E4 plays ' + ons.join(', ') + ', each ended as the next begins, nothing left sounding');
  t.noPageErrors(session, 'fingers and a drag');
  await t.closePage(session);
}

async function hidesAndButton() {
  const session = await openWithStrip();
  const waitCanvas = async (test, what) => {
    for (let tries = 0; tries < 50; tries++) {
      const [width, height] = await canvasSize(session);
      if (test(width, height)) return [width, height];
      await t.sleep(50);
    }
    throw new Error(what + ': the canvas is ' + (await canvasSize(session)).join('x'));
  };
  const fourThree = (width, height) => Math.abs(height - (width * 3) / 4) < 1;
  const stripShows = async (what) => {
    let strip = null;
    for (let tries = 0; tries < 50 && !strip; tries++) {
      strip = await stripLayout(session);
      if (!strip) await t.sleep(50);
    }
    if (!strip) throw new Error(what + ': no strip');
    const [width, height] = await waitCanvas((w, h) => h === strip.top + strip.stripHeight, what);
    await waitColour(session, strip.point(60), [whiteKey], what);
    return width + 'x' + height;
  };
  await stripShows('at the start');

  await session.page.setViewport({ width: 600, height: 520 });
  const [width, height] = await waitCanvas(fourThree, 'in a small page');
  const why = await session.page.evaluate(() => window.clavimarPage.stripWhy);
  t.check(why !== '' && (await t.lineOf(session, 'keys')).includes(why), 'in a small page the page does not say why the strip is hidden');
  await t.canvasShows(session, await t.scaledLikeThePage(await t.dump([], 'strip-small.png'), width, height), 'strip-small');
  await session.page.setViewport({ width: 1280, height: 1300 });
  const back = await stripShows('the page large again');
  t.ok('in a 600x520 page the canvas is the ' + width + 'x' + height + ' picture alone ("' + why + '"); at 1280x1300 the strip is back (' + back + ')');

  await t.clickControl(session, '#strip-on');
  await waitCanvas(fourThree, 'the Strip box pressed');
  t.check(await session.page.evaluate(() => Module._clavimar_strip_on()) === 0, 'the Strip box did not turn the strip off');
  const [offWidth, offHeight] = await canvasSize(session);
  await t.canvasShows(session, await t.scaledLikeThePage(await t.dump([], 'strip-off.png'), offWidth, offHeight), 'strip-off');
  await t.clickControl(session, '#strip-on');
  t.check(await session.page.evaluate(() => Module._clavimar_strip_on()) === 1, 'the Strip box did not turn the strip on');
  t.ok('the Strip box turns the strip off (the ' + offWidth + 'x' + offHeight + ' picture alone) and on (' +
    await stripShows('the Strip box pressed again') + ')');
  t.noPageErrors(session, 'the strip hidden and shown');
  await t.closePage(session);
}

// Without a MIDI interface no key can answer: the strip is not drawn, and the line about the keys
// says why.
async function noInterface() {
  const session = await t.openPage({ strip: true, words: ['--mpu=none'] });
  let why = '';
  for (let tries = 0; tries < 50 && !why; tries++) {
    why = await session.page.evaluate(() => window.clavimarPage.stripWhy);
    if (!why) await t.sleep(50);
  }
  t.check(why.startsWith('No MIDI interface'), 'without an interface the page says of the strip: "' + why + '"');
  const keys = await t.lineOf(session, 'keys');
  t.check(keys.includes(why), 'without an interface the line about the keys is: ' + keys);
  t.check(await stripLayout(session) === null, 'without an interface the strip is laid out');
  t.noPageErrors(session, 'no interface');
  t.ok('without an interface the page has no strip, and its line about the keys says: ' + keys);
  await t.closePage(session);
}

t.runChecks([
  ['answers by a click and by a touch on the strip', answersByClickAndTouch],
  ['two fingers and a drag on the strip', fingersAndDrag],
  ['the strip hidden in a small page and by its button', hidesAndButton],
  ['no strip without an interface', noInterface],
]);
