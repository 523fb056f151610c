// Drive C: in the browser's storage: a setting changed in the options form is kept when the
// program ends and the page is reloaded, and a practice seen to its report is in History.csv after
// a reload, with the program still at the report when the page went.
'use strict';

const fs = require('fs');
const path = require('path');
const t = require('./web_support.js');

// The right answer's note (the fifth field) becomes 60, the script host's way and the page's.
const formLines = ['key "o"', 'key Down', 'key Down', 'key Down', 'key Down', 'type "60"', 'key Enter'];
// The form takes no keys typed before it is drawn: O, then these.
const formKeys = ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', '6', '0', 'Enter'];

async function settingsKept() {
  const drive = path.join(t.work, 'settings-drive');
  fs.mkdirSync(drive, { recursive: true });
  await t.scriptHost([...formLines, 'key Esc'], { drive });
  const written = fs.readFileSync(path.join(drive, 'Clavimar.ini'), 'utf8');
  t.check(written.split(/\r?\n/)[4] === '60', 'the script host did not take the note: ' + JSON.stringify(written));

  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  t.check(await t.driveFile(session, 'Clavimar.ini') === null, 'a fresh page already has a Clavimar.ini');
  // Esc follows Enter at once: the program ends with no idle poll after the change, and starts again.
  await t.pressForScreen(session, 'KeyO');
  await t.press(session, ...formKeys, 'Escape');
  await t.waitStartedAgain(session, 2, 'Esc at the menu');
  await t.reload(session);
  const kept = await t.driveFile(session, 'Clavimar.ini');
  t.check(kept === written, 'after a reload Clavimar.ini holds ' + JSON.stringify(kept) + ', not ' + JSON.stringify(written));
  await t.pressForScreen(session, 'KeyO');
  const picture = await t.canvasPicture(session);
  const form = await t.dump(['key "o"'], 'kept-form.png', { drive });
  await t.canvasShows(session, await t.scaledLikeThePage(form, picture.width, picture.height), 'kept-form');
  t.ok('a note changed in the options form is kept in Clavimar.ini across the end and a reload, and the form shows it');

  // The kept setting plays: the right answer sounds note 60.
  await t.press(session, 'Escape');
  await t.pressForScreen(session, 'KeyC');
  await t.answerRight(session, 'with the kept setting').catch(() => {});
  const messages = await t.sent(session);
  t.check(messages.some((m) => t.same(m, [0x99, 60, 100])), 'the right answer did not sound the kept note 60: ' + JSON.stringify(messages));
  t.ok('after the reload the right answer sounds the kept note 60');
  t.noPageErrors(session, 'the settings kept');
  await t.closePage(session);
}

async function historyKept() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  await t.pressForScreen(session, 'KeyC');
  await t.answerRight(session, 'the practice');
  await t.pressForScreen(session, 'Escape');
  // The report's History.csv reaches the browser's storage at the program's next wait.
  let stored = null;
  for (let tries = 0; tries < 50 && !(stored && stored.split('\r\n')[1]); tries++) {
    await t.sleep(100);
    stored = await t.storedFile(session, 'History.csv');
  }
  await t.reload(session);
  const kept = await t.driveFile(session, 'History.csv');
  const lines = (kept || '').split('\r\n').filter((line) => line);
  t.check(lines.length === 2 && lines[0].startsWith('started,range,range_name,asked') && t.historyLine.test(lines[1]),
    'after a reload at the report History.csv holds ' + JSON.stringify(kept));
  t.check(await t.storedFile(session, 'History.csv') === kept, 'the browser\'s storage does not hold what the page reads');
  t.ok('a practice seen to its report is in History.csv after a reload: ' + lines[1]);
  t.noPageErrors(session, 'the history kept');
  await t.closePage(session);
}

t.runChecks([
  ['the settings kept across a reload', settingsKept],
  ['the history kept across a reload', historyKept],
]);
