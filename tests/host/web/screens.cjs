// The page's screens against the script host's dump-png of the same keys: the range menu, the
// options form with numbers typed into it and its F1 help, a question and the report. At a
// whole-number scale each PC pixel is a square of canvas pixels; at any other the canvas is what
// the window's scaler makes of the dump, the question's rows each one of the dump's, so that every
// staff line is equally thick and white.
'use strict';

const t = require('./web_support.js');

const sizes = [
  // 640 x 480 graphics at twice their size; text (720 x 400) never lands at a whole-number 4:3 scale.
  { name: 'at 1280x960', words: ['VGA2'], width: 1280, height: 1100, scale: 1, canvas: [1280, 960], whole: 2 },
  // 640 x 350 graphics and text at 1.5 device pixels to a CSS pixel in an odd viewport.
  { name: 'at 1.5 device pixels a pixel', words: [], width: 1001, height: 861, scale: 1.5 },
];

// Each step: what the page is given, the script host's lines for it, what the screen is. The form
// takes no keys typed before it is drawn: the key that opens it waits for its screen.
const steps = [
  { screen: 'range menu', page: [], lines: [] },
  { screen: 'options form with typed numbers', opens: 'KeyO', page: ['1', '2', 'ArrowDown', '4'],
    lines: ['key "o"', 'type "12"', 'key Down', 'type "4"'] },
  { screen: 'options form F1 help', page: ['F1'], lines: ['key F1'] },
  { screen: 'range menu after the form is aborted', page: ['Space', 'Escape'], lines: ['key Space', 'key Esc'] },
];

// Every staff line of the question, down the canvas's column at the PC's column 250 (past the
// clefs and the note): the same whole number of canvas rows, each pure white.
function staffLinesEven(canvas, pictureWidth, pictureHeight, name) {
  const place = t.placed(canvas.width, canvas.height);
  const column = place.x + Math.floor(((2 * 250 + 1) * place.width) / (2 * pictureWidth));
  const lines = [];
  let rows = 0;
  for (let y = place.y; y <= place.y + place.height; y++) {
    const i = (y * canvas.width + column) * 4;
    const lit = y < place.y + place.height ? canvas.rgba[i] + canvas.rgba[i + 1] + canvas.rgba[i + 2] : 0;
    t.check(lit === 0 || lit === 3 * 255, name + ': row ' + y + ' of the staff\'s column is grey');
    if (lit) rows++;
    else if (rows > 0) {
      lines.push(rows);
      rows = 0;
    }
  }
  t.check(lines.length === 10, name + ': ' + lines.length + ' staff lines down the column, not 10');
  t.check(lines.every((line) => line === lines[0]), name + ': the staff lines are ' + lines.join(', ') + ' canvas rows thick');
  t.ok(name + ': all 10 staff lines ' + lines[0] + ' canvas rows of white');
}

async function screensAt(size) {
  const session = await t.openPage({ words: size.words, width: size.width, height: size.height, scale: size.scale,
    canvas: size.canvas });
  const first = await t.canvasPicture(session);
  const name = (what) => what + ' ' + size.name;
  const stem = (what) => (what + ' ' + size.name).replace(/[^a-z0-9]+/gi, '-');
  if (size.canvas)
    t.check(first.width === size.canvas[0] && first.height === size.canvas[1],
      name('the canvas') + ' is ' + first.width + 'x' + first.height + ', not ' + size.canvas.join('x'));
  const options = { words: size.words };
  const lines = [];
  for (const step of steps) {
    if (step.opens) await t.pressForScreen(session, step.opens);
    await t.press(session, ...step.page);
    lines.push(...step.lines);
    const png = await t.dump(lines, stem(step.screen) + '.png', options);
    await t.canvasShows(session, await t.scaledLikeThePage(png, first.width, first.height), stem(step.screen));
    t.ok(name(step.screen) + ' (' + first.width + 'x' + first.height + ') is the script host\'s dump scaled natively');
  }

  await t.pressForScreen(session, 'KeyC');
  lines.push('key "c"');
  const question = await t.canvasPicture(session);
  const start = await t.findStart(lines, question, stem('question'), options);
  const picture = t.readPng(start.png);
  t.ok(name('a question') + ' is the script host\'s dump scaled natively (its program started at ' + start.clock + ')');
  if (size.whole) {
    await t.canvasShows(session, t.repeated(start.png, size.whole), stem('question pixel for pixel'));
    t.ok(name('a question') + ': each of its ' + picture.width + 'x' + picture.height + ' pixels a ' + size.whole + 'x' +
      size.whole + ' square of the canvas');
  }
  staffLinesEven(question, picture.width, picture.height, name('the question'));

  await t.press(session, 'Escape');
  const report = await t.dump(['clock ' + start.clock, ...lines, 'key Esc'], stem('report') + '.png', options);
  // The report is drawn on the question's graphics screen, and shown as the question is.
  await t.canvasShows(session, await t.scaledLikeThePage(report, question.width, question.height, true), stem('report'));
  if (size.whole) await t.canvasShows(session, t.repeated(report, size.whole), stem('report pixel for pixel'));
  t.ok(name('the report') + ' is the script host\'s dump' + (size.whole ? ', pixel for pixel' : ' scaled natively'));

  await t.press(session, 'Space');
  await t.waitStartedAgain(session, 2, name('Space at the report'));
  await t.canvasShows(session, await t.scaledLikeThePage(await t.dump([], stem('menu again') + '.png', options), first.width,
    first.height), stem('menu again'));
  t.ok(name('the range menu') + ' comes again after the report');
  t.noPageErrors(session, name('the screens'));
  await t.closePage(session);
}

t.runChecks(sizes.map((size) => ['screens ' + size.name, () => screensAt(size)]));
