// The keys the page keeps from the browser and those it leaves to it: a key the program takes,
// or one of the keys it uses, is kept (its default prevented); F11, F12 and the browser's own
// shortcuts are the browser's. A kept key reaches the program at once, not at its next wait.
'use strict';

const t = require('./web_support.js');

// [key, code, modifiers, kept]
const keys = [
  ['F1', 'F1', {}, true],
  ['ArrowDown', 'ArrowDown', {}, true],
  ['Tab', 'Tab', {}, true],
  ['Backspace', 'Backspace', {}, true],
  ['F11', 'F11', {}, false],
  ['F12', 'F12', {}, false],
  ['r', 'KeyR', { metaKey: true }, false],
];

async function keptOrNot() {
  const session = await t.openPage({});
  await t.sleep(300);
  for (const [key, code, modifiers, kept] of keys) {
    const prevented = await session.page.evaluate((key, code, modifiers) => {
      const event = new KeyboardEvent('keydown', { key, code, cancelable: true, bubbles: true, ...modifiers });
      window.dispatchEvent(event);
      window.dispatchEvent(new KeyboardEvent('keyup', { key, code, cancelable: true, bubbles: true, ...modifiers }));
      return event.defaultPrevented;
    }, key, code, modifiers);
    t.check(prevented === kept, key + (kept ? ' is left to the browser' : ' is kept from the browser'));
  }
  t.ok('F1, the arrows, Tab and Backspace are kept from the browser; F11, F12 and Meta combinations are left to it');
  // A key the program takes, said so as it is typed: M chooses Middle C Position.
  const frames = await session.page.evaluate(() => clavimarPage.frames);
  const taken = await session.page.evaluate(() => {
    const event = new KeyboardEvent('keydown', { key: 'm', code: 'KeyM', cancelable: true, bubbles: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  });
  t.check(taken, 'M, which the program takes, is left to the browser');
  await session.page.waitForFunction((frames) => clavimarPage.frames > frames, { timeout: 5000 }, frames);
  t.ok('a key the program takes is kept from the browser and changes the screen');
  t.noPageErrors(session, 'the keys');
  await t.closePage(session);
}

t.runChecks([['the keys kept from the browser', keptOrNot]]);
