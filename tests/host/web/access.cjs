// The keyboard and screen readers: F6 from the PC's screen to each control and back by keys
// alone, the canvas's focus ring, keys typed after a control was used reaching the program and
// leaving the control alone, Piano keys kept across a reload, and the screen's words in the page
// at the menu, a question and the report, with each verdict told.
'use strict';

const t = require('./web_support.js');

const focused = (session) => session.page.evaluate(() => {
  const active = document.activeElement;
  return active ? active.id || active.dataset.word || active.tagName : null;
});
const ringShows = (session) => session.page.evaluate(() => getComputedStyle(document.getElementById('canvas')).outlineStyle !== 'none');
const panelOpen = (session) => session.page.evaluate(() => !document.getElementById('controls').hidden);
const screenLines = (session) => session.page.evaluate(() => [...document.getElementById('screen-text').children].map((line) => line.textContent));
const waitLine = (session, line, what) => session.page.waitForFunction((line) =>
  [...document.getElementById('screen-text').children].some((shown) => shown.textContent === line), { timeout: 5000 }, line)
  .catch(async () => { throw new Error(what + ': the screen\'s text has no line "' + line + '": ' + JSON.stringify(await screenLines(session))); });

async function everyControlByKeys() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  await session.page.waitForFunction(() => !document.getElementById('midi-input').disabled && document.getElementById('practice-words').hasChildNodes(),
    { timeout: 5000 });
  t.check(await focused(session) === 'canvas', 'at the start the keyboard is not on the canvas but on ' + await focused(session));
  await t.press(session, 'ArrowDown');
  t.check(await ringShows(session), 'the canvas has the keyboard and shows no focus ring');

  // Every control the panel shows, in the page's order: Tab from the first visits each of them.
  const controls = await session.page.evaluate(() => {
    document.getElementById('controls').hidden = false;
    const shown = [...document.getElementById('controls').querySelectorAll('select, button, input')]
      .filter((control) => !control.disabled && control.offsetParent !== null).map((control) => control.id || control.dataset.word);
    document.getElementById('controls').hidden = true;
    return shown;
  });
  await t.press(session, 'F6');
  t.check(await panelOpen(session), 'F6 did not open the controls');
  t.check(!(await ringShows(session)), 'the canvas shows a focus ring while a control has the keyboard');
  const visited = [await focused(session)];
  for (let tries = 0; tries < controls.length + 4 && visited[visited.length - 1] !== 'canvas'; tries++) {
    await t.press(session, 'Tab');
    visited.push(await focused(session));
  }
  const missed = controls.filter((control) => !visited.includes(control));
  t.check(missed.length === 0, 'Tab from F6 never reached ' + JSON.stringify(missed) + ': it went ' + JSON.stringify(visited));
  t.check(visited[visited.length - 1] === 'canvas', 'Tab past the last control does not come back to the canvas: ' + JSON.stringify(visited));

  // Keys on a control are its own: Enter presses the button, C reaches no program.
  await t.press(session, 'F6');
  await session.page.focus('#history-open');
  await t.press(session, 'Enter', 'KeyC');
  t.check(await session.page.evaluate(() => !document.getElementById('history-panel').hidden), 'Enter on the history button did not open it');
  t.check((await screenLines(session)).includes('C. C Position'), 'C typed on a control reached the program: ' + JSON.stringify(await screenLines(session)));
  t.check(await focused(session) === 'history-open', 'a key on a control moved the keyboard to ' + await focused(session));
  await t.press(session, 'F6');
  t.check(await focused(session) === 'canvas' && !(await panelOpen(session)), 'F6 from a control did not go back to the screen');
  await t.press(session, 'F6');
  await t.press(session, 'Escape');
  t.check(await focused(session) === 'canvas' && !(await panelOpen(session)), 'Esc in the controls did not go back to the screen');
  t.check((await screenLines(session)).includes('C. C Position'), 'F6 or Esc in the controls reached the program');
  t.ok('F6 opens the controls, Tab visits all ' + controls.length + ' of them and comes back to the canvas, F6 and Esc go back; ' +
    'a control\'s keys stay its own');
  t.noPageErrors(session, 'the controls by keys');
  await t.closePage(session);
}

// Today's fault: a select chosen with the mouse kept the keyboard, and C for C Position changed it.
async function typingAfterAControl() {
  const session = await t.openPage();
  await session.page.waitForFunction(() => document.querySelector('#practice-words select[data-word="KEY="]'), { timeout: 5000 });
  const key = '#practice-words select[data-word="KEY="]';
  await t.clickControl(session, key);
  await session.page.select(key, 'Eb');
  t.check(await focused(session) === 'canvas', 'after KEY= was chosen with the mouse the keyboard is on ' + await focused(session));
  await t.pressForScreen(session, 'KeyC');
  t.check(await session.page.$eval(key, (select) => select.value) === 'Eb', 'C changed the KEY= choice');
  await waitLine(session, '0 out of 0 (0 percent)', 'C after KEY= was chosen');
  t.ok('after KEY= Eb was chosen with the mouse, C starts C Position and KEY= stays Eb');

  t.noPageErrors(session, 'typing after a control');
  await t.closePage(session);

  // A select opened with the mouse and left as it was keeps the focus, but the next key is the program's.
  const again = await t.openPage();
  await again.page.waitForFunction((key) => document.querySelector(key), { timeout: 5000 }, key);
  await t.clickControl(again, key);
  await again.page.keyboard.press('Escape');
  const before = await again.page.$eval(key, (select) => select.value);
  await t.pressForScreen(again, 'KeyC');
  t.check(await again.page.$eval(key, (select) => select.value) === before, 'C changed the KEY= choice from ' + before);
  await waitLine(again, '0 out of 0 (0 percent)', 'C after KEY= was opened and left');
  t.ok('after KEY= was opened with the mouse and left as it was, C starts C Position and KEY= stays ' + JSON.stringify(before));
  t.noPageErrors(again, 'a control opened and left');
  await t.closePage(again);
}

async function pianoKeysKept() {
  const session = await t.openPage();
  const state = () => session.page.evaluate(() => ({
    on: Module._clavimar_piano_keys_on() === 1,
    pressed: document.getElementById('piano-keys').getAttribute('aria-pressed'),
    line: document.getElementById('keys').textContent,
  }));
  let now = await state();
  t.check(now.on && now.pressed === 'true', 'with no MIDI keyboard the piano keys do not start on: ' + JSON.stringify(now));
  await t.clickControl(session, '#piano-keys');
  await t.reload(session);
  await session.page.waitForFunction(() => Module._clavimar_piano_keys_on() === 0, { timeout: 5000 }).catch(() => {});
  now = await state();
  t.check(!now.on && now.pressed === 'false' && now.line === 'piano keys off', 'after a reload the piano keys turned off are ' + JSON.stringify(now));
  await t.clickControl(session, '#piano-keys');
  await t.reload(session);
  now = await state();
  t.check(now.on && now.line.startsWith('piano keys on'), 'after a reload the piano keys turned on again are ' + JSON.stringify(now));
  t.ok('Piano keys turned off and on are so again after each reload');

  // The address's --piano-keys has the last word, as the command line has on a desktop.
  await t.clickControl(session, '#piano-keys');
  await session.page.goto(session.page.url().replace(/\?.*$/, '?--keyboard-strip=off&--piano-keys=on'), { waitUntil: 'load' });
  await t.waitRunning(session);
  await t.sleep(300);
  now = await state();
  t.check(now.on, 'with Piano keys kept off, ?--piano-keys=on gives ' + JSON.stringify(now));
  t.ok('?--piano-keys=on wins over Piano keys kept off');
  t.noPageErrors(session, 'piano keys kept');
  await t.closePage(session);
}

// A phone has no letter rows: there the piano keys start off until chosen, and chosen on they stay so.
async function pianoKeysOnATouchScreen() {
  const session = await t.openPage({ width: 390, height: 844, scale: 3, touch: true });
  const on = () => session.page.evaluate(() => Module._clavimar_piano_keys_on() === 1);
  t.check(!(await on()), 'on a touch screen alone the piano keys start on');
  await t.clickControl(session, '#piano-keys');
  t.check(await on(), 'the Piano keys control did not turn them on');
  await t.reload(session);
  await t.sleep(300);
  t.check(await on(), 'on a touch screen the piano keys chosen on are off again after a reload');
  t.ok('on a touch screen alone the piano keys start off, and once chosen on are on after a reload');
  t.noPageErrors(session, 'piano keys on a touch screen');
  await t.closePage(session);
}

async function screenAsText() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  await session.page.evaluate(() => {
    window.told = { verdicts: [], news: [] };
    const watch = (id, into) => new MutationObserver(() => {
      const text = document.getElementById(id).textContent;
      if (text) into.push(text);
    }).observe(document.getElementById(id), { childList: true, characterData: true, subtree: true });
    watch('verdict', told.verdicts);
    watch('screen-news', told.news);
  });
  await waitLine(session, '7. Notes on the Treble Clef and above', 'at the range menu');
  const menu = await screenLines(session);
  t.check(menu[0] === 'Clavimar by Orrin Tamsley' && menu.includes('C. C Position') && menu.includes('O. Options menu'),
    'the range menu reads: ' + JSON.stringify(menu));
  t.check(menu.every((line) => !/[\u2500-\u259F]/.test(line) && line === line.trim()), 'the range menu reads with frames or blanks: ' + JSON.stringify(menu));
  t.check(await session.page.$eval('#screen-news', (news) => news.textContent.includes('C. C Position')), 'the range menu was not told');

  await t.pressForScreen(session, 'KeyC');
  await waitLine(session, '0 out of 0 (0 percent)', 'at the first question');
  const question = await screenLines(session);
  t.check(question.length === 4 && question.includes('Time: 0:00'), 'the question reads: ' + JSON.stringify(question));
  // A wrong note (below every range), then the right one.
  await session.page.evaluate(() => window.fakeMidi.play([0x90, 20, 0x40]));
  await session.page.waitForFunction(() => told.verdicts.length >= 1, { timeout: 5000 })
    .catch(() => { throw new Error('the wrong answer was not told'); });
  const note = await t.answerRight(session, 'the screen as text');
  await session.page.waitForFunction(() => told.verdicts.includes('right'), { timeout: 5000 })
    .catch(async () => { throw new Error('the right answer was not told: ' + JSON.stringify(await session.page.evaluate(() => told.verdicts))); });
  const verdicts = await session.page.evaluate(() => told.verdicts);
  t.check(verdicts[0] === 'wrong: G#0', 'the wrong note 20 was told as ' + JSON.stringify(verdicts[0]));
  t.check(verdicts[verdicts.length - 1] === 'right' && verdicts.filter((words) => words === 'right').length === 1,
    'the verdicts told: ' + JSON.stringify(verdicts));
  const news = await session.page.evaluate(() => told.news);
  t.check(!news.some((told) => / out of /.test(told) && !told.includes('0 out of 0')), 'a score that changed only its numbers was told as news: ' +
    JSON.stringify(news));

  await t.pressForScreen(session, 'Escape');
  await waitLine(session, 'Press space to continue', 'at the report');
  const report = await screenLines(session);
  t.check(report.some((line) => line.startsWith('It took you ')), 'the report reads: ' + JSON.stringify(report));
  t.check(await session.page.$eval('#screen-news', (news) => news.textContent.includes('Press space to continue')), 'the report was not told');
  t.ok('the screen reads as text at the menu (' + menu.length + ' lines), at a question (' + question.length + '), and at the report (' +
    report.length + '); the verdicts were told: ' + verdicts.join(', ') + ' (note ' + note + ')');
  t.noPageErrors(session, 'the screen as text');
  await t.closePage(session);
}

t.runChecks([
  ['every control by keys', everyControlByKeys],
  ['typing after a control', typingAfterAControl],
  ['piano keys kept', pianoKeysKept],
  ['piano keys on a touch screen', pianoKeysOnATouchScreen],
  ['the screen as text', screenAsText],
]);
