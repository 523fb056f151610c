// The options form's cursor blinking while the program sleeps: the page turns it between the two
// looks the program drew, without the program drawing a frame, and the program, woken by a key or
// by a whole redraw, shows the cursor as its clock has it, in one of those same looks.
'use strict';

const t = require('./web_support.js');

// A digest of the canvas's pixels and the program's frames so far, `count` times `millis` apart.
const looks = (session, count, millis) => session.page.evaluate(async (count, millis) => {
  const canvas = document.getElementById('canvas');
  const seen = [];
  for (let i = 0; i < count; i++) {
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let digest = 0x811c9dc5;
    for (let j = 0; j < pixels.length; j++) digest = Math.imul(digest ^ pixels[j], 0x01000193);
    seen.push({ look: digest >>> 0, frames: clavimarPage.frames });
    await new Promise((resolve) => setTimeout(resolve, millis));
  }
  return seen;
}, count, millis);

// The program draws the canvas whole again, in the blink's phase of the moment; its digest.
async function wholeRedraw(session) {
  await session.page.evaluate(async () => {
    const frames = clavimarPage.frames;
    Module._clavimar_resize(document.getElementById('canvas').width, document.getElementById('canvas').height);
    clavimarPage.poke();
    while (clavimarPage.frames === frames) await new Promise((resolve) => setTimeout(resolve, 5));
  });
  return (await looks(session, 1, 0))[0].look;
}

async function pageBlink() {
  const session = await t.openPage({});
  await t.pressForScreen(session, 'KeyO');
  await t.sleep(300);
  // A turn every 114 ms: samples 40 ms apart see both looks many times over.
  const asleep = await looks(session, 30, 40);
  const turned = new Set(asleep.map((seen) => seen.look));
  t.check(turned.size === 2, 'the cursor turns between two looks while the form waits: ' + turned.size + ' seen');
  t.check(asleep[0].frames === asleep[asleep.length - 1].frames,
    'the program drew ' + (asleep[asleep.length - 1].frames - asleep[0].frames) + ' frames while only the cursor blinked');
  // Whole redraws at moments a little apart land in both phases, each one of the page's looks.
  const drawn = new Set();
  for (let i = 0; i < 8; i++) {
    drawn.add(await wholeRedraw(session));
    await t.sleep(47);
  }
  t.check([...drawn].every((look) => turned.has(look)) && drawn.size === 2,
    'the program draws the two looks the page turned between: ' + drawn.size + ' looks, ' +
    [...drawn].filter((look) => !turned.has(look)).length + ' of them not the page\'s');
  t.ok('the options form\'s cursor blinks in the program\'s own two looks while the program sleeps');

  // A key wakes the program: it draws the digit, and the page turns the cursor after it again.
  const before = asleep[asleep.length - 1].frames;
  await t.press(session, 'Digit7');
  await t.sleep(300);
  const after = await looks(session, 20, 40);
  t.check(after[0].frames > before, 'the digit typed was drawn');
  const typed = new Set(after.map((seen) => seen.look));
  t.check(typed.size === 2 && [...typed].every((look) => !turned.has(look)),
    'after the digit the cursor turns between two new looks: ' + typed.size + ' seen');
  t.check(after[0].frames === after[after.length - 1].frames, 'the program slept again while the cursor blinked');
  t.ok('a key typed while the page turned the cursor is drawn, and the page blinks the cursor again after it');
  t.noPageErrors(session, 'the blink');
  await t.closePage(session);
}

t.runChecks([['the cursor turned by the page', pageBlink]]);
