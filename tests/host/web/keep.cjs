// Nothing lost, and one more practice: a practice left by a reload, a closed tab or a page left is
// in History.csv as ended early at the next start, once; leaving mid-practice asks first; the
// program's own end brings the range menu again in the same page, and a second practice is kept
// too; a start refused for an address word says why and starts without it.
'use strict';

const t = require('./web_support.js');

const copyPrefix = 'clavimar.practice.';
const copies = (session) => session.page.evaluate((prefix) => Object.keys(localStorage).filter((key) => key.startsWith(prefix)), copyPrefix);
const endedEarly = /^[0-9-]+ [0-9:]+,0,"C Position",1,[01],[01],[0-9]+,[0-9]+\.[0-9]{2},ended early$/;

const linesOf = (text) => (text || '').split('\r\n').filter((line) => line);

// A question answered right, and its copy in the browser's storage; gives the note.
async function answeredOnce(session, what) {
  await t.pressForScreen(session, 'KeyC');
  const note = await t.answerRight(session, what);
  await session.page.waitForFunction((prefix) => Object.keys(localStorage).some((key) => key.startsWith(prefix)),
    { timeout: 5000 }, copyPrefix).catch(() => { throw new Error(what + ': no copy of the practice in the browser\'s storage'); });
  return note;
}

// History.csv and Questions.csv hold the practice left, as ended early, once; its copy is gone.
async function leftPracticeKept(session, note, what) {
  const history = linesOf(await t.driveFile(session, 'History.csv'));
  t.check(history.length === 2 && endedEarly.test(history[1]), what + ': History.csv holds ' + JSON.stringify(history));
  const started = history[1].slice(0, 19);
  const questions = linesOf(await t.driveFile(session, 'Questions.csv'));
  t.check(questions.length === 2 && questions[1].startsWith(started + ',1,' + note + ','),
    what + ': Questions.csv holds ' + JSON.stringify(questions) + ' for note ' + note);
  let left = [];
  for (let tries = 0; tries < 50; tries++) {
    left = await copies(session);
    if (left.length === 0 && linesOf(await t.storedFile(session, 'History.csv')).length === 2) break;
    await t.sleep(100);
  }
  t.check(left.length === 0, what + ': the copy stays in the browser\'s storage: ' + left.join(', '));
  return history[1];
}

// Leaving mid-practice asks: the test says yes.
const acceptLeaving = (session) => session.page.on('dialog', (dialog) => dialog.accept());

async function reloaded() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  const note = await answeredOnce(session, 'before the reload');
  await t.reload(session);
  const line = await leftPracticeKept(session, note, 'after a reload');
  await t.reload(session);
  t.check(linesOf(await t.driveFile(session, 'History.csv')).length === 2, 'a second reload added the practice again');
  t.ok('a practice left by a reload is in History.csv at the next start, once: ' + line);
  t.noPageErrors(session, 'a reload');
  await t.closePage(session);
}

// A page of the same browser's storage, opened after the first.
async function anotherPage(context) {
  const page = await context.newPage();
  const session = { page, context, errors: [], options: {} };
  page.on('pageerror', (error) => session.errors.push(error.message));
  await page.goto(process.env.WEB_TEST_URL + '/?--keyboard-strip=off', { waitUntil: 'load' });
  await t.waitRunning(session);
  return session;
}

async function tabClosed() {
  const first = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  const note = await answeredOnce(first, 'before the tab closed');
  // A second tab while the first still runs takes nothing of it.
  const second = await anotherPage(first.context);
  t.check(linesOf(await t.driveFile(second, 'History.csv')).length === 0, 'a second tab added the practice of a tab still open');
  t.check((await copies(second)).length === 1, 'a second tab took the copy of a tab still open');
  await second.page.close({ runBeforeUnload: false });
  await first.page.close({ runBeforeUnload: false });
  const third = await anotherPage(first.context);
  const line = await leftPracticeKept(third, note, 'after the tab closed');
  t.ok('a practice left in a closed tab is in History.csv when a tab opens again, and a tab open beside it takes nothing: ' + line);
  t.noPageErrors(third, 'a closed tab');
  await t.closePage(third);
}

async function navigatedAway() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  acceptLeaving(session);
  const note = await answeredOnce(session, 'before leaving the page');
  const address = session.page.url();
  await session.page.goto('about:blank', { waitUntil: 'load' });
  await session.page.goto(address, { waitUntil: 'load' });
  await t.waitRunning(session);
  const line = await leftPracticeKept(session, note, 'after leaving the page and coming back');
  t.ok('a practice left for another page is in History.csv on coming back: ' + line);
  t.noPageErrors(session, 'a page left');
  await t.closePage(session);
}

// Whether leaving now asks first: the reload is refused when it does.
async function leavingAsks(session) {
  let asked = null;
  const answer = async (dialog) => {
    asked = dialog.type();
    await dialog.dismiss();
  };
  session.page.on('dialog', answer);
  const runs = await session.page.evaluate(() => window.clavimarPage.runs);
  await session.page.evaluate(() => { window.notReloaded = true; });
  await session.page.reload({ waitUntil: 'load', timeout: 3000 }).catch(() => {});
  session.page.off('dialog', answer);
  if (!asked) await t.waitRunning(session);
  const stayed = await session.page.evaluate((runs) => window.notReloaded === true && window.clavimarPage.runs === runs, runs);
  t.check(Boolean(asked) === stayed, 'the page ' + (stayed ? 'stayed' : 'went') + ' and the leaving ' + (asked ? 'asked' : 'did not ask'));
  return asked;
}

async function startedAgainInPlace() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  await session.page.evaluate(() => { window.notReloaded = true; });
  await t.clickControl(session, '#history-open');
  const table = () => t.lineOf(session, 'history-table');

  // The report, then Space: the program ends and its range menu comes again at once.
  await answeredOnce(session, 'the first practice');
  t.check(await leavingAsks(session) === 'beforeunload', 'leaving with a practice under way did not ask first');
  await t.pressForScreen(session, 'Escape');
  await t.press(session, 'Space');
  await session.page.waitForFunction(() => window.clavimarPage.runs === 2 && window.clavimarPage.running, { timeout: 5000 })
    .catch(() => { throw new Error('Space at the report did not start the program again'); });
  const menu = await t.canvasPicture(session);
  const expected = await t.dump([], 'keep-menu.png');
  await t.canvasShows(session, await t.scaledLikeThePage(expected, menu.width, menu.height), 'keep-menu');
  t.check((await t.lineOf(session, 'status')).startsWith('playing on Keystation 49'),
    'after the end the bar says: ' + await t.lineOf(session, 'status'));
  t.ok('after the report the range menu comes again in the same page');

  await answeredOnce(session, 'the second practice');
  await t.pressForScreen(session, 'Escape');
  await session.page.waitForFunction(() => /The last 2 of 2 practices/.test(document.getElementById('history-table').textContent),
    { timeout: 5000 }).catch(async () => { throw new Error('after the second practice the panel shows: ' + await table()); });
  const history = linesOf(await t.driveFile(session, 'History.csv'));
  t.check(history.length === 3 && history.slice(1).every((line) => t.historyLine.test(line)), 'History.csv holds ' + JSON.stringify(history));
  t.ok('a second practice in the same page is kept, and the history panel follows it');

  // A word chosen mid-practice, and Start again: the exit chain keeps the practice ended early,
  // and the program starts again in place with the word.
  await t.press(session, 'Space');
  await session.page.waitForFunction(() => window.clavimarPage.runs === 3 && window.clavimarPage.running, { timeout: 5000 });
  await answeredOnce(session, 'the third practice');
  await t.clickControl(session, '#practice-words input[data-word=FOCUS]');
  await t.clickControl(session, '#words-restart');
  await session.page.waitForFunction(() => window.clavimarPage.runs === 4 && window.clavimarPage.running, { timeout: 5000 })
    .catch(() => { throw new Error('Start again did not start the program again'); });
  t.check(await t.lineOf(session, 'program') === 'program words FOCUS', 'the start again says: ' + await t.lineOf(session, 'program'));
  const kept = linesOf(await t.driveFile(session, 'History.csv'));
  t.check(kept.length === 4 && endedEarly.test(kept[3]), 'after Start again History.csv holds ' + JSON.stringify(kept));
  t.check(await session.page.$eval('#words-restart', (button) => button.hidden), 'after the start the page still offers Start again');
  t.check(await session.page.evaluate(() => window.notReloaded === true), 'the page was loaded again');
  t.ok('Start again mid-practice keeps it ended early and starts in place with FOCUS: ' + kept[3]);
  t.check(await leavingAsks(session) === null, 'leaving at the menu asked first');
  t.ok('leaving asks first mid-practice, and not at the menu');
  t.noPageErrors(session, 'starts in place');
  await t.closePage(session);
}

async function badWord() {
  const session = await t.openPage({ words: ['KEY=H', 'FOCUS'], ends: true });
  const said = await t.lineOf(session, 'status');
  t.check(said === 'Clavimar did not start: KEY=H names no key: the keys are C, G, D, A, E, B, F#, C#, F, Bb, Eb, Ab, Db, Gb, ' +
    'Cb, or ANY.', 'with ?KEY=H the page says: ' + said);
  const shown = await session.page.evaluate(() => ({
    why: !document.getElementById('refused').hidden && document.getElementById('refused-why').textContent,
    without: document.getElementById('start-without').textContent,
    again: getComputedStyle(document.getElementById('end')).display !== 'none',
  }));
  t.check(shown.why === said && shown.without === 'Start without KEY=H' && !shown.again,
    'with ?KEY=H the PC\'s screen shows ' + JSON.stringify(shown));
  await session.page.evaluate(() => { window.notReloaded = true; });
  await session.page.click('#start-without');
  await t.waitRunning(session);
  const address = new URL(session.page.url()).search;
  t.check(address === '?--keyboard-strip=off&FOCUS', 'the start without KEY=H left the address ' + address);
  t.check(await session.page.evaluate(() => window.notReloaded === true), 'the start without KEY=H loaded the page again');
  t.check(await t.lineOf(session, 'program') === 'program words FOCUS', 'the start without KEY=H says: ' + await t.lineOf(session, 'program'));
  t.check(await session.page.$eval('#refused', (box) => box.hidden), 'once started the page still offers a start without KEY=H');
  t.ok('?KEY=H says: ' + said + '; the start without it runs in place with FOCUS');
  t.noPageErrors(session, 'a bad word');
  await t.closePage(session);
}

t.runChecks([
  ['a reload mid-practice', reloaded],
  ['a tab closed mid-practice', tabClosed],
  ['a page left mid-practice', navigatedAway],
  ['starts in place', startedAgainInPlace],
  ['a bad address word', badWord],
]);
