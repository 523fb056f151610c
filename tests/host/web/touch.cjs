// Touch alone, on a phone (portrait and landscape), a tablet and a laptop's window: a tap on the
// range menu's line "7." chooses it, a tap on the question screen gives no answer, the strip
// answers wrong and then right, the row's End key ends the practice, a tap on the report goes on,
// and the program starts again at the range menu. The row of keys shows on a touch screen and
// never keeps the keyboard from the canvas; in the options form the number field types into the
// field edited, each character once.
'use strict';

const path = require('path');
const t = require('./web_support.js');

const sizes = [
  { name: 'phone', width: 390, height: 844, scale: 3 },
  { name: 'phone-landscape', width: 844, height: 390, scale: 3 },
  { name: 'tablet', width: 1024, height: 768, scale: 2 },
  { name: 'laptop', width: 1366, height: 650, scale: 1 },
];

const hintColour = 'f0d040';
// The range menu (tests/sessions/range_menu.txt): line "7." on row 18, "O." on row 19, the
// lines' text from column 12.
const lineSevenCell = { column: 20, row: 18 }, optionsCell = { column: 20, row: 19 };

const shot = (session, name) => session.page.screenshot({ path: path.join(t.work, 'touch-' + name + '.png') });
const screenKind = (session) => session.page.evaluate(() => window.clavimarPage.screenKind);
async function waitKind(session, kinds, what) {
  await session.page.waitForFunction((kinds) => kinds.includes(window.clavimarPage.screenKind) ||
    (kinds.includes('ended') && window.clavimarPage.ended), { timeout: 8000 }, kinds)
    .catch(async () => { throw new Error(what + ': the screen is ' + (await screenKind(session)) + ', not ' + kinds.join(' or ')); });
}

const canvasSize = (session) =>
  session.page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);

// Where the page's host placed the picture in the canvas; the strip shows below it when the canvas
// is taller than the picture and its place.
async function pictureIn(session) {
  const [canvasWidth, canvasHeight] = await canvasSize(session);
  const [x, y, width, height] = await session.page.evaluate(() => [0, 1, 2, 3].map((which) => Module._clavimar_picture_place(which)));
  const stripShown = await session.page.evaluate(() => Module._clavimar_strip_on() === 1) && y + height < canvasHeight &&
    y === 0;
  return { x, y, width, height, stripShown, canvasWidth, canvasHeight };
}

// A canvas point in CSS pixels of the page, where a finger goes.
const pagePoint = (session, point) => session.page.evaluate(({ x, y }) => {
  const canvas = document.getElementById('canvas'), box = canvas.getBoundingClientRect();
  return { x: box.left + ((x + 0.5) * box.width) / canvas.width, y: box.top + ((y + 0.5) * box.height) / canvas.height };
}, point);

// The page places its canvas again as its lines and controls fill in: a finger aims once it stands.
async function canvasSettled(session) {
  const box = () => session.page.evaluate(() => JSON.stringify(document.getElementById('canvas').getBoundingClientRect()));
  let last = await box();
  for (let tries = 0; tries < 20; tries++) {
    await t.sleep(150);
    const now = await box();
    if (now === last) return;
    last = now;
  }
}

async function tapCanvas(session, point) {
  await canvasSettled(session);
  const at = await pagePoint(session, point);
  await session.page.touchscreen.tap(at.x, at.y);
}

// The middle of a text cell (1-based) of the picture.
async function tapCell(session, { column, row }) {
  await canvasSettled(session);
  const picture = await pictureIn(session);
  await tapCanvas(session, { x: Math.floor(picture.x + ((column - 0.5) * picture.width) / 80),
    y: Math.floor(picture.y + ((row - 0.5) * picture.height) / 25) });
}

async function tapKey(session, key) {
  const box = await session.page.$eval('#touch-keys [data-key="' + key + '"]', (button) => {
    const r = button.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, shown: r.width > 0 && r.height > 0 };
  });
  t.check(box.shown, 'the row\'s key ' + key + ' is not shown');
  await session.page.touchscreen.tap(box.x, box.y);
}

// The strip's layout as the program laid it out (clavimar_strip_layout): a point on each key where
// only its colour is, a white key's below the black keys.
async function stripLayout(session) {
  const layout = JSON.parse(await session.page.evaluate(() => UTF8ToString(Module._clavimar_strip_layout())));
  const black = (note) => [1, 3, 6, 8, 10].includes(note % 12);
  const blackHeight = layout.keys[layout.lowest + 1][3];
  const point = (note) => {
    const [x, y, width, height] = layout.keys[note];
    return { x: x + Math.floor(width / 2), y: black(note) ? y + Math.floor(height / 2) : y + blackHeight + 4 };
  };
  return { top: layout.top, lowest: layout.lowest, highest: layout.highest, point, black };
}

const colourAt = (session, point) => session.page.evaluate(({ x, y }) => {
  const [r, g, b] = document.getElementById('canvas').getContext('2d').getImageData(x, y, 1, 1).data;
  return [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('');
}, point);

const verdicts = async (session) => t.verdictsIn(await t.sent(session));
const verdictCount = (session) => session.page.evaluate(() =>
  window.fakeMidi.sent.filter((entry) => entry[1][0] === 0x99 && entry[1][2] === 100).length);
async function waitVerdict(session, before, what) {
  await session.page.waitForFunction((before) => window.fakeMidi.sent.filter((entry) =>
    entry[1][0] === 0x99 && entry[1][2] === 100).length > before, { timeout: 5000 }, before)
    .catch(() => { throw new Error(what + ' was not judged'); });
  const all = await verdicts(session);
  return t.same(all[all.length - 1], t.rightSound);
}

// A wrong answer and then the right one on the strip: a black key, which no note of the treble
// clef's range is, then the key the hint lights after one wrong try.
async function answerWrongThenRight(session) {
  // The strip's lowest black key: no question without a key's words asks a black key.
  let strip = await stripLayout(session);
  const wrong = strip.lowest + 1;
  let before = await verdictCount(session);
  await tapCanvas(session, strip.point(wrong));
  t.check(!(await waitVerdict(session, before, wrong + ' on the strip')), wrong + ' answered a treble clef question right');
  await t.sleep(200);
  // The strip moves to the key asked where it was out of sight.
  strip = await stripLayout(session);
  const lit = [];
  for (let note = strip.lowest; note <= strip.highest; note++)
    if (!strip.black(note) && (await colourAt(session, strip.point(note))) === hintColour) lit.push(note);
  t.check(lit.length === 1, 'after a wrong try the yellow keys are ' + JSON.stringify(lit));
  before = await verdictCount(session);
  await tapCanvas(session, strip.point(lit[0]));
  t.check(await waitVerdict(session, before, 'the yellow key'), 'the yellow key ' + lit[0] + ' did not answer right');
  return 'on the strip: ' + wrong + ' wrong, then ' + lit[0] + ' right';
}

async function practiceByTouch(size) {
  const session = await t.openPage({ width: size.width, height: size.height, scale: size.scale, touch: true, strip: true,
    words: ['--hint=after-1'], midi: { ports: ['Keyboard'] } });
  await waitKind(session, ['menu'], 'at the start');
  t.check(await session.page.$eval('#touch-keys', (row) => !row.hidden && row.getBoundingClientRect().height > 0),
    size.name + ': the row of keys does not show on a touch screen');
  await shot(session, size.name + '-menu');

  await tapCell(session, lineSevenCell);
  await waitKind(session, ['question'], size.name + ': a tap on line 7');
  t.check(await session.page.$eval('#touch-keys [data-key="Escape"]', (b) => b.textContent) === 'End',
    size.name + ': the row\'s Esc is not labelled End during the practice');
  const picture = await pictureIn(session);
  // Any key at a question would be a wrong try: a tap on the picture is none.
  const before = await verdictCount(session);
  await tapCanvas(session, { x: picture.x + Math.floor(picture.width / 2), y: picture.y + Math.floor(picture.height / 2) });
  await t.sleep(300);
  t.check((await verdictCount(session)) === before, size.name + ': a tap on the question screen was taken as an answer');
  t.check(picture.stripShown, size.name + ': the strip does not show during the practice');
  const answered = await answerWrongThenRight(session);
  await t.sleep(200);
  await shot(session, size.name + '-question');

  await tapKey(session, 'Escape');
  await waitKind(session, ['report'], size.name + ': End');
  await shot(session, size.name + '-report');
  await tapCell(session, { column: 40, row: 20 });
  await waitKind(session, ['menu'], size.name + ': a tap on the report');
  await shot(session, size.name + '-after');
  const history = (await t.driveFile(session, 'History.csv')) || '';
  t.check(/,14,"Notes on the Treble Clef and above",[1-9]/.test(history),
    size.name + ': History.csv has no practice of line 7: ' + JSON.stringify(history));
  t.noPageErrors(session, size.name);
  t.ok(size.name + ' ' + size.width + 'x' + size.height + ': line 7 tapped, a tap on the question gave nothing, ' + answered +
    ', End to the report, a tap on it brought the menu back');
  await t.closePage(session);
}

// In the options form the number field brings the system's keyboard; what is typed there goes to
// the field edited, each character once, and the row's Enter keeps it.
async function numbersInTheForm() {
  const session = await t.openPage({ width: 390, height: 844, scale: 3, touch: true });
  await tapCell(session, optionsCell);
  await waitKind(session, ['form'], 'a tap on "O. Options menu"');
  const field = await session.page.$eval('#touch-number', (input) => {
    const r = input.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, shown: !input.hidden && r.width > 0 };
  });
  t.check(field.shown, 'the number field does not show in the options form');
  await session.page.touchscreen.tap(field.x, field.y);
  t.check(await session.page.evaluate(() => document.activeElement.id === 'touch-number'), 'a tap does not give the number field the keyboard');
  // The first field, 15, is edited first and typing overwrites it.
  await session.page.keyboard.type('12');
  await t.sleep(200);
  await tapKey(session, 'Enter');
  await waitKind(session, ['menu'], 'Enter in the form');
  await t.sleep(300);
  t.check(await session.page.evaluate(() => document.activeElement.id === 'canvas'), 'the number field kept the keyboard after the form');
  const settings = (await t.driveFile(session, 'Clavimar.ini')) || '';
  t.check(settings.split('\r\n')[0] === '12', 'the form kept ' + JSON.stringify(settings.split('\r\n')[0]) + ', not 12');
  t.noPageErrors(session, 'the number field');
  t.ok('the number field typed 12 into the menu colour, each character once, and Enter from the row kept it');
  await t.closePage(session);
}

// Without a touch screen the row hides until the box in the controls shows it; its keys leave the
// keyboard with the canvas, and a click on a menu's line chooses it as a tap does.
async function rowOnADesktop() {
  const session = await t.openPage({ width: 1366, height: 900 });
  await waitKind(session, ['menu'], 'at the start');
  t.check(await session.page.$eval('#touch-keys', (row) => row.hidden), 'the row of keys shows without a touch screen');
  await t.clickControl(session, '#touch-keys-on');
  t.check(await session.page.$eval('#touch-keys', (row) => !row.hidden), 'the box does not show the row of keys');
  await session.page.evaluate(() => window.clavimarPage.toScreen());
  await t.sleep(300);
  const before = await t.canvasPicture(session);
  const down = await session.page.$eval('#touch-keys [data-key="ArrowDown"]', (button) => {
    const r = button.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await session.page.mouse.click(down.x, down.y);
  await t.sleep(400);
  t.check(t.differingPixels(before, await t.canvasPicture(session)) > 0, 'the row\'s Down did not move the menu\'s highlight');
  t.check(await session.page.evaluate(() => document.activeElement.id === 'canvas'), 'a key of the row took the keyboard from the canvas');
  const picture = await pictureIn(session);
  const options = await pagePoint(session, { x: Math.floor(picture.x + ((optionsCell.column - 0.5) * picture.width) / 80),
    y: Math.floor(picture.y + ((optionsCell.row - 0.5) * picture.height) / 25) });
  await session.page.mouse.click(options.x, options.y);
  await waitKind(session, ['form'], 'a click on "O. Options menu"');
  await session.page.keyboard.press('Escape');
  await waitKind(session, ['menu'], 'Esc in the form');
  // Typed after the row's key: M chooses Middle C Position.
  await session.page.keyboard.press('KeyM');
  await waitKind(session, ['question'], 'M typed after the row\'s keys');
  t.noPageErrors(session, 'the row on a desktop');
  t.ok('the box shows the row; its Down moved the highlight and left the keyboard with the canvas; a click on "O." opened the form');
  await t.closePage(session);
}

t.runChecks([
  ...sizes.map((size) => ['a practice by touch alone on a ' + size.name, () => practiceByTouch(size)]),
  ['the number keyboard in the options form', numbersInTheForm],
  ['the row of keys on a desktop', rowOnADesktop],
]);
