// The page's controls: the MIDI pickers move the connection and are remembered across a reload
// and a port that goes and comes back; the practice words chosen on the page reach the program
// at its next start, and FOCUS there chooses the notes as the script host's FOCUS does on the same
// history, which no run without FOCUS repeats; a key chosen on the page is drawn as the script
// host draws it; a key the program cannot read, in the address or kept by the page, stops the
// start with the line that says why, and the page lets it be chosen again.
'use strict';

const fs = require('fs');
const path = require('path');
const t = require('./web_support.js');

const waitFor = async (session, test, arg, what) => {
  try {
    await session.page.waitForFunction(test, { timeout: 5000 }, arg);
  } catch (error) {
    throw new Error(what);
  }
};

// The ports as the page uses them: which input listens, which output is chosen.
const inUse = (session) => session.page.evaluate(async () => {
  const access = await navigator.requestMIDIAccess();
  return {
    listening: [...access.inputs.values()].filter((port) => port.onmidimessage).map((port) => port.name),
    input: window.clavimarPage.input && window.clavimarPage.input.name,
    output: window.clavimarPage.output && window.clavimarPage.output.name,
    picked: document.getElementById('midi-input').value,
  };
});

// The fake's port of that name leaves (unplugged) or comes back, as the browser tells it.
const setPortState = (session, name, state) => session.page.evaluate(async (name, state) => {
  const access = await navigator.requestMIDIAccess();
  for (const port of [...access.inputs.values(), ...access.outputs.values()])
    if (port.name === name) port.state = state;
  access.onstatechange({ port: [...access.inputs.values()].find((port) => port.name === name) });
}, name, state);

async function portsPickedAndRemembered() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49', 'Oxygen 25'] } });
  await waitFor(session, () => !document.getElementById('midi-input').disabled, null, 'the input picker stays disabled');
  let ports = await inUse(session);
  t.check(ports.input === 'Keystation 49' && t.same(ports.listening, ['Keystation 49']), 'at first the page uses ' + JSON.stringify(ports));

  await session.page.select('#midi-input', 'Oxygen 25');
  await session.page.select('#midi-output', 'Oxygen 25');
  ports = await inUse(session);
  t.check(ports.input === 'Oxygen 25' && ports.output === 'Oxygen 25' && t.same(ports.listening, ['Oxygen 25']),
    'after picking Oxygen 25 the page uses ' + JSON.stringify(ports));
  const status = await t.lineOf(session, 'status'), details = await t.lineOf(session, 'midi');
  t.check(status === 'playing on Oxygen 25 \u00B7 answers on Oxygen 25', 'the status line says: ' + status);
  t.check(details === 'MIDI input from Oxygen 25, answers on Oxygen 25', 'the panel\'s MIDI line says: ' + details);
  // What is played on the picked keyboard reaches the program, and what it sends goes there.
  await session.page.evaluate(() => { window.heardHere = []; window.clavimarPage.listen('heard', (bytes) => window.heardHere.push([...bytes])); });
  await session.page.evaluate(() => { window.fakeMidi.sent.length = 0; });
  await t.pressForScreen(session, 'KeyC');
  await session.page.evaluate(() => window.fakeMidi.play([0x90, 60, 0x40]));
  await waitFor(session, () => window.heardHere.length > 0, null, 'a note on Oxygen 25 did not reach the program');
  const sentTo = await session.page.evaluate(() => [...new Set(window.fakeMidi.sent.map((entry) => entry[0]))]);
  t.check(t.same(sentTo, ['Oxygen 25']), 'after the pick the page sent to ' + JSON.stringify(sentTo));
  t.ok('picking Oxygen 25 moves the input and the output there: ' + status);

  await t.reload(session);
  await waitFor(session, () => document.getElementById('midi-input').value === 'Oxygen 25', null,
    'after a reload the input picker shows ' + (await inUse(session)).picked);
  ports = await inUse(session);
  t.check(ports.input === 'Oxygen 25' && ports.output === 'Oxygen 25', 'after a reload the page uses ' + JSON.stringify(ports));
  t.ok('a reload takes the remembered Oxygen 25 again');

  await setPortState(session, 'Oxygen 25', 'disconnected');
  ports = await inUse(session);
  t.check(ports.input === 'Keystation 49' && ports.picked === 'Oxygen 25',
    'with Oxygen 25 away the page uses ' + JSON.stringify(ports) + ', not the first keyboard with the choice kept');
  await setPortState(session, 'Oxygen 25', 'connected');
  ports = await inUse(session);
  t.check(ports.input === 'Oxygen 25' && t.same(ports.listening, ['Oxygen 25']), 'when Oxygen 25 came back the page uses ' + JSON.stringify(ports));
  t.ok('while the remembered port is away the first keyboard plays, and the remembered one is taken again when it comes back');
  t.noPageErrors(session, 'the MIDI pickers');
  await t.closePage(session);
}

// A history of C Position in which C3 (48) was always missed and slow, the rest right at once:
// FOCUS asks C3 far more often than a practice without it.
function focusQuestions() {
  const lines = ['started,question,note,note_name,staff,tries,seconds'];
  const others = [[50, 'D3', 'bass'], [52, 'E3', 'bass'], [53, 'F3', 'bass'], [55, 'G3', 'bass'], [60, 'C4', 'treble'],
    [62, 'D4', 'treble'], [64, 'E4', 'treble'], [65, 'F4', 'treble'], [67, 'G4', 'treble']];
  let question = 0;
  for (let round = 0; round < 4; round++) {
    lines.push('2026-12-20 10:00:00,' + ++question + ',48,C3,bass,4,9.0');
    for (const [note, name, staff] of others) lines.push('2026-12-20 10:00:00,' + ++question + ',' + note + ',' + name + ',' + staff + ',1,1.0');
  }
  return lines.join('\r\n') + '\r\n';
}

const hex = (note) => note.toString(16).toUpperCase();
const questionNotes = [48, 50, 52, 53, 55, 60, 62, 64, 65, 67];
// The program seeds its note choice from the time of day it starts at: the page's clock, in
// hundredths, over the two seconds before its first picture.
const startTimes = (session) => session.page.evaluate(() => {
  const firstFrame = performance.timeOrigin + window.clavimarPage.runFrameAt, times = [];
  const two = (n) => String(n).padStart(2, '0');
  for (let back = 0; back <= 2000; back += 10) {
    const at = new Date(firstFrame - back);
    times.push(two(at.getHours()) + ':' + two(at.getMinutes()) + ':' + two(at.getSeconds()) + '.' + two(Math.floor(at.getMilliseconds() / 10)));
  }
  return [...new Set(times)];
});

// The start times among `clocks` from which the script host, after these lines, gives exactly
// these verdicts.
async function clocksGiving(clocks, lines, verdicts, options) {
  const matching = [];
  for (let i = 0; i < clocks.length; i += 20) {
    const batch = clocks.slice(i, i + 20);
    const runs = await Promise.all(batch.map((clock) => t.scriptHost(['clock ' + clock, ...lines], options)));
    runs.forEach((run, j) => {
      if (t.same(t.verdictsIn(t.messagesOf(run.bytes)), verdicts)) matching.push(batch[j]);
    });
  }
  return matching;
}

async function focusFromThePage() {
  const drive = path.join(t.work, 'focus-drive');
  fs.mkdirSync(drive, { recursive: true });
  const questions = focusQuestions();
  fs.writeFileSync(path.join(drive, 'Questions.csv'), questions);
  // The script host leaves its drive as it found it when the script ends before the report.
  fs.chmodSync(path.join(drive, 'Questions.csv'), 0o444);

  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  await t.clickControl(session, '#history-open');
  const input = await session.page.$('#load-input');
  await input.uploadFile(path.join(drive, 'Questions.csv'));
  await waitFor(session, () => document.getElementById('files-line').textContent.startsWith('Questions.csv loaded'), null,
    'loading Questions.csv says: ' + await t.lineOf(session, 'files-line'));
  t.check(await t.driveFile(session, 'Questions.csv') === questions, 'the loaded Questions.csv is not the file on drive C:');

  await waitFor(session, () => document.querySelector('#practice-words input[data-word=FOCUS]'), null, 'the page offers no FOCUS');
  await t.clickControl(session, '#practice-words input[data-word=FOCUS]');
  const note = await t.lineOf(session, 'words-note');
  t.check(/next start/.test(note) && await session.page.$eval('#words-restart', (button) => !button.hidden),
    'choosing FOCUS does not say it waits for the next start: ' + note);
  await t.clickControl(session, '#words-restart');
  await t.waitStartedAgain(session, 2, 'Start again with FOCUS');
  const program = await t.lineOf(session, 'program');
  t.check(program === 'program words FOCUS', 'after starting again the program line says: ' + JSON.stringify(program));
  t.check(await t.storedFile(session, 'Questions.csv') === questions, 'the loaded Questions.csv was not kept across the start');
  t.ok('FOCUS chosen on the page reaches the program at its next start (' + program + '), with the loaded history');

  // Six questions answered on the page, each note tried in turn until one is right.
  const clocks = await startTimes(session);
  await t.pressForScreen(session, 'KeyC');
  const lines = ['key "c"'], asked = [];
  for (let question = 0; question < 6; question++) {
    const right = await t.answerRight(session, 'question ' + (question + 1));
    for (const tried of questionNotes.slice(0, questionNotes.indexOf(right) + 1))
      lines.push('midi 90 ' + hex(tried) + ' 40', 'midi 80 ' + hex(tried) + ' 40');
    asked.push(right);
  }
  const verdicts = t.verdictsIn(await t.sent(session));
  const withFocus = await clocksGiving(clocks, lines, verdicts, { words: ['FOCUS'], drive });
  t.check(withFocus.length > 0, 'no start time of the script host with FOCUS on that history asks the page\'s notes ' + asked.join(' '));
  const without = await clocksGiving(clocks, lines, verdicts, { drive });
  t.check(without.length === 0, 'without FOCUS the script host asks the page\'s notes ' + asked.join(' ') + ' too, from ' + without.join(' '));
  t.ok('the page asked ' + asked.join(' ') + ', as the script host with FOCUS on the same history does from ' + withFocus[0] +
    ', and as no run without FOCUS from the same start times does');
  t.noPageErrors(session, 'FOCUS from the page');
  await t.closePage(session);
}

const keyChoice = '#practice-words select[data-word="KEY="]';
const keyNames = ['C', 'G', 'D', 'A', 'E', 'B', 'F#', 'C#', 'F', 'Bb', 'Eb', 'Ab', 'Db', 'Gb', 'Cb'];
const noSuchKey = 'clavimar: no such key: KEY=H (keys: ' + keyNames.join(' ') + ', or ANY)';

// What the page's practice words show: the key chosen and the words ticked.
const wordsShown = (session) => session.page.evaluate((keyChoice) => ({
  key: document.querySelector(keyChoice).value,
  ticked: [...document.querySelectorAll('#practice-words input[type=checkbox]')].filter((box) => box.checked).map((box) => box.dataset.word),
}), keyChoice);

async function keyFromThePage() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  await waitFor(session, (keyChoice) => document.querySelector(keyChoice), keyChoice, 'the page offers no KEY= choice');
  const offered = await session.page.$$eval(keyChoice + ' option', (options) => options.map((option) => option.value));
  t.check(t.same(offered, ['', ...keyNames, 'ANY']), 'the KEY= choice offers ' + JSON.stringify(offered));
  t.check((await wordsShown(session)).key === '', 'before any choice the key is ' + (await wordsShown(session)).key);

  await session.page.select(keyChoice, 'Bb');
  await t.clickControl(session, '#practice-words input[data-word=ACCIDENTALS]');
  const note = await t.lineOf(session, 'words-note');
  t.check(note === 'The program reads its words at its start: KEY=Bb ACCIDENTALS from the next start.',
    'choosing Bb and ACCIDENTALS says: ' + note);
  await t.clickControl(session, '#words-restart');
  await t.waitStartedAgain(session, 2, 'Start again with KEY=Bb and ACCIDENTALS');
  const program = await t.lineOf(session, 'program');
  t.check(program === 'program words KEY=Bb, ACCIDENTALS', 'after starting again the program line says: ' + JSON.stringify(program));
  await waitFor(session, (keyChoice) => document.querySelector(keyChoice), keyChoice, 'after the start the page offers no KEY= choice');
  const shown = await wordsShown(session);
  t.check(shown.key === 'Bb' && t.same(shown.ticked, ['ACCIDENTALS']), 'after the start the words show ' + JSON.stringify(shown));
  t.ok('KEY=Bb and ACCIDENTALS chosen on the page reach the program at its next start (' + program + ') and stay chosen');

  // The question's screen has the signature of B flat major after both clefs, as the script host
  // draws it with the same words.
  await t.pressForScreen(session, 'KeyC');
  const question = await t.canvasPicture(session);
  const start = await t.findStart(['key "c"'], question, 'key-bb-question', { words: ['KEY=Bb', 'ACCIDENTALS'] });
  t.ok('the question in B flat major is the script host\'s with KEY=Bb ACCIDENTALS (its program started at ' + start.clock + ')');

  await t.reload(session);
  await waitFor(session, (keyChoice) => document.querySelector(keyChoice), keyChoice, 'after a reload the page offers no KEY= choice');
  const again = await wordsShown(session);
  t.check(again.key === 'Bb' && t.same(again.ticked, ['ACCIDENTALS']), 'after a reload the words show ' + JSON.stringify(again));
  t.check(await t.lineOf(session, 'program') === 'program words KEY=Bb, ACCIDENTALS', 'after a reload the program line says ' +
    await t.lineOf(session, 'program'));
  t.ok('a reload starts with the remembered KEY=Bb and ACCIDENTALS');
  t.noPageErrors(session, 'a key from the page');
  await t.closePage(session);
}

async function keyThatNamesNone() {
  const session = await t.openPage({ words: ['KEY=H'], ends: true });
  const program = await t.lineOf(session, 'program'), ended = await t.lineOf(session, 'status');
  t.check(program === noSuchKey, 'with ?KEY=H the program line says: ' + JSON.stringify(program));
  t.check(ended.startsWith('Clavimar did not start: KEY=H names no key'), 'with ?KEY=H the page says: ' + ended);
  t.ok('?KEY=H stops the start with: ' + program);

  // A key kept by the page that the program cannot read stops the start the same way; the page
  // then drops it, and the next start runs.
  await session.page.evaluate(() => localStorage.setItem('clavimar.practice-words', JSON.stringify(['KEY=H', 'FOCUS'])));
  await session.page.goto(session.page.url().replace(/\?.*$/, '?--keyboard-strip=off'), { waitUntil: 'load' });
  await t.waitEnded(session);
  t.check(await t.lineOf(session, 'program') === noSuchKey, 'with KEY=H kept the program line says: ' + await t.lineOf(session, 'program'));
  await waitFor(session, (keyChoice) => document.querySelector(keyChoice), keyChoice, 'after the refused start the page offers no KEY= choice');
  const shown = await wordsShown(session);
  const kept = await session.page.evaluate(() => localStorage.getItem('clavimar.practice-words'));
  t.check(shown.key === '' && t.same(shown.ticked, ['FOCUS']) && kept === '["FOCUS"]',
    'after the refused start the words show ' + JSON.stringify(shown) + ' and the page keeps ' + kept);
  t.check(await session.page.$eval('#start-without', (button) => button.textContent) === 'Start again',
    'for a kept word the page offers ' + await session.page.$eval('#start-without', (button) => button.textContent));
  await t.clickControl(session, '#words-restart');
  await t.waitStartedAgain(session, 1, 'Start again without the kept KEY=H');
  t.check(await t.lineOf(session, 'program') === 'program words FOCUS', 'the next start says: ' + await t.lineOf(session, 'program'));
  t.ok('a kept KEY=H stops the start, is dropped from the words, and the next start runs with FOCUS alone');
  t.noPageErrors(session, 'a key that names none');
  await t.closePage(session);
}

t.runChecks([
  ['the MIDI pickers', portsPickedAndRemembered],
  ['FOCUS from the page', focusFromThePage],
  ['a key from the page', keyFromThePage],
  ['a key that names none', keyThatNamesNone],
]);
