// The strip first, at the sizes students use: a phone upright and on its side, a tablet, a laptop's
// browser window. During a practice the strip shows at each with white keys of at least 24 CSS
// pixels and a readable row, read back from the canvas's pixels, and the question's staff lines
// read back down a column are all equally thick and pure white. A finger's slip across the keys
// plays only the key it rests on. Each size's page is kept as a picture (KEEP=1) to look at.
'use strict';

const path = require('path');
const t = require('./web_support.js');

const sizes = [
  { name: 'phone upright', width: 390, height: 844, scale: 3, touch: true },
  { name: 'phone on its side', width: 844, height: 390, scale: 3, touch: true },
  { name: 'tablet', width: 1024, height: 768, scale: 2, touch: true },
  { name: 'laptop window', width: 1366, height: 650, scale: 1, touch: false },
];

const edge = 0x505050, reach = 0xe0a030, rowBackground = 0x202020;

const pixelAt = (canvas, x, y) => {
  const i = (y * canvas.width + x) * 4;
  return (canvas.rgba[i] << 16) | (canvas.rgba[i + 1] << 8) | canvas.rgba[i + 2];
};

// The strip from the canvas's pixels alone: its top is the first row whose left pixel is the keys'
// edge colour or the piano keys' bar over them (the picture has black bars there), the row of text the first below it of the row's
// background; the white keys' widths are the gaps between edge lines along the keys' last row.
function stripFromPixels(canvas) {
  let top = -1;
  for (let y = 0; y < canvas.height && top < 0; y++) if ([edge, reach].includes(pixelAt(canvas, 0, y))) top = y;
  t.check(top > 0, 'no strip in the canvas\'s pixels');
  let rowTop = -1;
  for (let y = top; y < canvas.height && rowTop < 0; y++) if (pixelAt(canvas, 0, y) === rowBackground) rowTop = y;
  t.check(rowTop > top, 'no row of text under the keys');
  const edges = [];
  for (let x = 0; x < canvas.width; x++) if (pixelAt(canvas, x, rowTop - 1) === edge) edges.push(x);
  edges.push(canvas.width);
  const widths = edges.slice(1).map((x, i) => x - edges[i]);
  return { top, rowTop, rowHeight: canvas.height - rowTop, widths };
}

// Down the picture's column at the PC's column 250 (past the clefs and the note): the runs of lit
// rows, each of which must be pure white.
function staffRuns(canvas, pictureHeight, what) {
  const width = Math.floor((2 * pictureHeight * 4 + 3) / 6), left = Math.floor((canvas.width - width) / 2);
  const column = left + Math.floor(((2 * 250 + 1) * width) / (2 * 640));
  const runs = [];
  let run = 0;
  for (let y = 0; y <= pictureHeight; y++) {
    const colour = y < pictureHeight ? pixelAt(canvas, column, y) : 0;
    t.check(colour === 0 || colour === 0xffffff, what + ': row ' + y + ' of the staff\'s column is ' + colour.toString(16));
    if (colour) run++;
    else if (run) {
      runs.push(run);
      run = 0;
    }
  }
  return runs;
}

async function keep(session, name) {
  if (process.env.KEEP === '1') await session.page.screenshot({ path: path.join(t.work, 'strip-' + name.replace(/ /g, '-') + '.png') });
}

async function waitStripLayout(session, test, what) {
  for (let tries = 0; tries < 60; tries++) {
    const layout = JSON.parse(await session.page.evaluate(() => UTF8ToString(Module._clavimar_strip_layout())));
    if (test(layout)) return layout;
    await t.sleep(50);
  }
  const seen = await session.page.evaluate(() => {
    const box = document.getElementById('screen'), canvas = document.getElementById('canvas');
    return 'the box ' + box.clientWidth + 'x' + box.clientHeight + ', the canvas ' + canvas.width + 'x' + canvas.height +
      ', the page says "' + window.clavimarPage.stripWhy + '", the strip ' + UTF8ToString(Module._clavimar_strip_layout()).slice(0, 80);
  });
  throw new Error(what + ': the strip never showed as wanted: ' + seen);
}

async function practiceAt(size) {
  const session = await t.openPage({ strip: true, midi: { outputsOnly: ['Synth'] }, width: size.width, height: size.height,
    scale: size.scale, touch: size.touch });
  await keep(session, size.name + ' menu');
  await t.pressForScreen(session, 'KeyC');
  // The question screen lays the canvas out again, C Position's C3 to G4 on the strip.
  const layout = await waitStripLayout(session, (l) => l.lowest <= 48 && l.highest >= 67, size.name);
  await t.sleep(300);
  const canvas = await t.canvasPicture(session);
  await keep(session, size.name + ' question');
  const strip = stripFromPixels(canvas);
  t.check(strip.top === layout.top, size.name + ': the strip\'s pixels begin at ' + strip.top + ', not ' + layout.top);
  const narrowest = Math.min(...strip.widths) / size.scale;
  t.check(narrowest >= 24, size.name + ': a white key is ' + narrowest.toFixed(1) + ' CSS pixels wide');
  t.check(strip.rowHeight / size.scale >= 11, size.name + ': the row is ' + strip.rowHeight / size.scale + ' CSS pixels tall');
  const runs = staffRuns(canvas, strip.top, size.name);
  t.check(runs.length === 10, size.name + ': ' + runs.length + ' staff lines down the column, not 10');
  t.check(runs.every((run) => run === runs[0]), size.name + ': the staff lines are ' + runs.join(', ') + ' rows thick');
  const why = await session.page.evaluate(() => window.clavimarPage.stripWhy);
  t.check(why === '', size.name + ': the page says the strip is hidden: ' + why);
  t.ok(size.name + ' (' + size.width + 'x' + size.height + ' at ' + size.scale + '): a ' + canvas.width + 'x' + canvas.height +
    ' canvas, ' + strip.widths.length + ' white keys of at least ' + narrowest.toFixed(1) + ' CSS pixels, the row ' +
    (strip.rowHeight / size.scale).toFixed(1) + ' tall, a ' + strip.top + '-row picture with every staff line ' + runs[0] +
    ' rows of white');
  t.noPageErrors(session, size.name);
  await t.closePage(session);
}

// A finger that slips from C4 across D4 and E4 and rests on F4 plays C4, then F4 alone.
async function slip() {
  const session = await t.openPage({ strip: true, midi: { outputsOnly: ['Synth'] }, width: 390, height: 844, scale: 3,
    touch: true });
  await t.pressForScreen(session, 'KeyC');
  const layout = await waitStripLayout(session, (l) => l.lowest <= 48, 'the slip');
  await session.page.evaluate(() => {
    window.heardByTest = [];
    window.clavimarPage.listen('heard', (bytes) => window.heardByTest.push(Array.from(bytes)));
  });
  const at = async (note) => session.page.evaluate(([x, y, w, h]) => {
    const canvas = document.getElementById('canvas'), box = canvas.getBoundingClientRect();
    return { x: box.left + ((x + w / 2) * box.width) / canvas.width, y: box.top + ((y + h * 0.8) * box.height) / canvas.height, id: 1 };
  }, layout.keys[note]);
  const cdp = await session.page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  await touch('touchStart', [await at(60)]);
  for (const note of [62, 64, 65]) await touch('touchMove', [await at(note)]);
  await t.sleep(400);
  const rested = await session.page.evaluate(() => window.heardByTest.splice(0));
  await touch('touchEnd', []);
  await t.sleep(200);
  const lifted = await session.page.evaluate(() => window.heardByTest.splice(0));
  const ons = rested.filter((m) => m[0] === 0x90).map((m) => m[1]);
  t.check(t.same(ons, [60, 65]), 'a slip from C4 to F4 played ' + JSON.stringify(rested));
  t.check(t.same(lifted, [[0x80, 65, 100]]), 'the lift after the slip gave ' + JSON.stringify(lifted));
  t.ok('a finger slipping from C4 across D4 and E4 to F4 plays C4, then F4 once it rests there, and the lift ends it');
  t.noPageErrors(session, 'the slip');
  await t.closePage(session);
}

t.runChecks(sizes.map((size) => ['the strip first ' + size.name, () => practiceAt(size)]).concat([
  ['a finger\'s slip across the strip', slip],
]));
