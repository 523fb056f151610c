// Web MIDI through a fake MIDIAccess installed before the page loads: what the page sends, byte for
// byte as the script host's instrument hears it, at the start and for a wrong and a right answer;
// a keyboard plugged in after the start, and another after the first was unplugged; notes on
// another channel than 1; and the piano keys (the letter rows) with no MIDI at all.
'use strict';

const t = require('./web_support.js');

const hex = (note) => note.toString(16).toUpperCase();
// A note the question does not take: C Position asks C3 to G4, with no octave taken for another.
const wrongFor = (note) => (note + 2 <= 76 ? note + 2 : note - 2);

async function startAndAnswers() {
  const session = await t.openPage({ midi: { ports: ['Midi Through Port-0', 'Keystation 49'] } });
  const midiLine = await t.lineOf(session, 'midi');
  t.check(midiLine === 'MIDI input from Keystation 49, answers on Keystation 49',
    'the page did not pass over the Through port to the keyboard: ' + midiLine);
  t.ok('the page takes the first port that is not a Through port: ' + midiLine);

  // Each step's messages are what the script host's instrument heard from the start to there.
  const lines = [];
  let before = 0;
  const step = async (what, more, give) => {
    lines.push(...more);
    const expected = t.messagesOf((await t.scriptHost([...(clock ? ['clock ' + clock] : []), ...lines])).bytes);
    if (give) await give();
    await t.waitSent(session, expected.length, what);
    const got = await t.sent(session);
    t.check(t.same(got, expected), what + ': the page sent ' + JSON.stringify(got) + ', the script host ' + JSON.stringify(expected));
    const ports = await session.page.evaluate(() => [...new Set(window.fakeMidi.sent.map((entry) => entry[0]))]);
    t.check(t.same(ports, ['Keystation 49']), what + ': the page sent to ' + ports.join(', '));
    const added = got.slice(before);
    before = got.length;
    return added;
  };
  let clock = null;
  const startUp = await step('the start', [], null);
  t.check(startUp.length > 0, 'the page sent nothing at the start');
  t.ok('at the start the page sends what the script host\'s instrument hears: ' + JSON.stringify(startUp));

  await t.pressForScreen(session, 'KeyC');
  const start = await t.findStart(['key "c"'], await t.canvasPicture(session), 'midi-question');
  clock = start.clock;
  const asked = await t.askedNote(clock, ['key "c"']);
  const wrong = wrongFor(asked);
  await step('the question', ['key "c"'], null);
  const play = (note) => () => session.page.evaluate((note) => window.fakeMidi.play([0x90, note, 0x40]), note);
  const wrongAnswer = await step('a wrong answer', ['midi 90 ' + hex(wrong) + ' 40'], play(wrong));
  t.check(t.same(t.verdictsIn(wrongAnswer), [t.wrongSound]), 'a wrong answer sent no wrong-answer sound: ' + JSON.stringify(wrongAnswer));
  t.ok('note ' + wrong + ' for note ' + asked + ' gives the script host\'s wrong-answer event: ' + JSON.stringify(wrongAnswer));
  const rightAnswer = await step('a right answer', ['midi 90 ' + hex(asked) + ' 40'], play(asked));
  t.check(t.same(t.verdictsIn(rightAnswer), [t.rightSound]), 'a right answer sent no right-answer sound: ' + JSON.stringify(rightAnswer));
  t.ok('note ' + asked + ' gives the script host\'s right-answer event: ' + JSON.stringify(rightAnswer));
  await step('the report', ['key Esc'], () => t.press(session, 'Escape'));
  // The program ends, and its start again sends what a start sends.
  lines.push('key Space');
  const toTheEnd = t.messagesOf((await t.scriptHost(['clock ' + clock, ...lines])).bytes);
  await t.press(session, 'Space');
  await t.waitStartedAgain(session, 2, 'Space at the report');
  await t.waitSent(session, toTheEnd.length + startUp.length, 'the start again');
  const all = await t.sent(session);
  t.check(t.same(all, toTheEnd.concat(startUp)), 'to the end and the start again the page sent ' + JSON.stringify(all) +
    ', the script host ' + JSON.stringify(toTheEnd) + ' and then ' + JSON.stringify(startUp));
  t.ok('to the end, every message the page sent is the script host\'s, and the start again sends the start\'s');
  t.noPageErrors(session, 'the answers by MIDI');
  await t.closePage(session);
}

async function pluggedInLater() {
  const session = await t.openPage({ midi: { ports: [] } });
  const before = await t.lineOf(session, 'midi');
  t.check(before.startsWith('no MIDI input'), 'with no port the MIDI line says: ' + before);
  const statusBefore = await t.lineOf(session, 'status');
  t.check(statusBefore.startsWith('piano keys on, Z is C3 \u00B7 '), 'with no port the status line says: ' + statusBefore);
  t.check((await t.lineOf(session, 'keys')).startsWith('piano keys on'), 'with no MIDI input the piano keys are not on');
  await t.pressForScreen(session, 'KeyC');
  await session.page.evaluate(() => window.fakeMidi.plug('Keystation 49'));
  await session.page.waitForFunction(() => document.getElementById('midi').textContent.startsWith('MIDI input from Keystation 49'),
    { timeout: 5000 }).catch(async () => { throw new Error('after the keyboard came the MIDI line says: ' + await t.lineOf(session, 'midi')); });
  const status = await t.lineOf(session, 'status');
  t.check(status.startsWith('playing on Keystation 49 \u00B7 answers on Keystation 49'), 'after the keyboard came the status line says: ' + status);
  const note = await t.answerRight(session, 'the keyboard plugged in');
  t.ok('a keyboard plugged in during the practice is connected (' + await t.lineOf(session, 'midi') + ') and note ' + note +
    ' answers the question right on it');
  t.noPageErrors(session, 'the keyboard plugged in');
  await t.closePage(session);
}

async function secondKeyboard() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  await t.pressForScreen(session, 'KeyC');
  await session.page.evaluate(() => window.fakeMidi.unplug('Keystation 49'));
  await session.page.waitForFunction(() => document.getElementById('midi').textContent.startsWith('no MIDI input'),
    { timeout: 5000 }).catch(async () => { throw new Error('after the unplugging the MIDI line says: ' + await t.lineOf(session, 'midi')); });
  await session.page.evaluate(() => window.fakeMidi.plug('Roland A-49'));
  await session.page.waitForFunction(() => document.getElementById('midi').textContent === 'MIDI input from Roland A-49, answers on Roland A-49',
    { timeout: 5000 }).catch(async () => { throw new Error('after a second keyboard came the MIDI line says: ' + await t.lineOf(session, 'midi')); });
  const before = (await t.sent(session)).length;
  const note = await t.answerRight(session, 'the second keyboard');
  const ports = await session.page.evaluate((before) => [...new Set(window.fakeMidi.sent.slice(before).map((entry) => entry[0]))], before);
  t.check(t.same(ports, ['Roland A-49']), 'after the second keyboard came the page sent to ' + ports.join(', '));
  t.ok('a second keyboard after the first was unplugged is connected (' + await t.lineOf(session, 'midi') + '), note ' + note +
    ' answers right on it and the answers play on it');
  t.noPageErrors(session, 'the second keyboard');
  await t.closePage(session);
}

// The notes answerRight plays in turn.
const cPosition = [48, 50, 52, 53, 55, 60, 62, 64, 65, 67];

async function otherChannel() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  await session.page.evaluate(() => {
    window.barMidi = [];
    const original = window.clavimarPage.barMessage;
    window.clavimarPage.barMessage = (name, text) => {
      if (name === 'midi') window.barMidi.push(text);
      return original(name, text);
    };
  });
  await t.pressForScreen(session, 'KeyC');
  const before = t.verdictsIn(await t.sent(session)).length;
  for (const note of cPosition)
    await session.page.evaluate((note) => { window.fakeMidi.play([0x91, note, 0x40]); window.fakeMidi.play([0x81, note, 0x40]); }, note);
  const line = 'notes on channel 2 are not answers: set the keyboard to channel 1';
  await session.page.waitForFunction((line) => (document.getElementById('bar-midi') || {}).textContent === line, { timeout: 5000 }, line)
    .catch(async () => { throw new Error('after notes on channel 2 the bar says: ' + await session.page.evaluate(() => window.barMidi.join(' | '))); });
  const note = await t.answerRight(session, 'after the notes on channel 2');
  const told = await session.page.evaluate(() => window.barMidi);
  t.check(t.same(told, [line]), 'the bar was told of the channel ' + JSON.stringify(told));
  // One verdict for each note answerRight played on channel 1, none for those on channel 2.
  const verdicts = t.verdictsIn(await t.sent(session)).slice(before);
  t.check(verdicts.length === cPosition.indexOf(note) + 1, 'the notes on channel 2 were judged: ' + JSON.stringify(verdicts));
  t.ok('ten notes on channel 2 give one line in the bar (' + line + ') and no answer; note ' + note + ' on channel 1 then answers right');
  t.noPageErrors(session, 'the notes on channel 2');
  await t.closePage(session);
}

// The piano keys' letters from Z as C3: note 48 + the letter's place.
const pianoRow = 'zsxdcvgbhnjmq2w3er5t6y7ui9o0p';
const pianoKey = (note) => {
  const letter = pianoRow[note - 48];
  return /[0-9]/.test(letter) ? 'Digit' + letter : 'Key' + letter.toUpperCase();
};

// The first band of rows with anything drawn in them: the score's first line.
function firstBand(picture) {
  const drawn = (y) => { for (let x = 0; x < picture.width; x++) if (picture.rgba.readUInt32BE((y * picture.width + x) * 4) !== 0x000000FF) return true; return false; };
  let top = 0;
  while (top < picture.height && !drawn(top)) top++;
  let bottom = top;
  while (bottom < picture.height && drawn(bottom)) bottom++;
  return [top, bottom];
}

function rowsDiffer(a, b, top, bottom) {
  const width = a.width * 4;
  return Buffer.compare(a.rgba.subarray(top * width, bottom * width), b.rgba.subarray(top * width, bottom * width)) !== 0;
}

async function pianoKeysWithoutMidi() {
  const session = await t.openPage({ words: ['VGA2'], midi: { reject: true }, canvas: [1280, 960] });
  const midiLine = await t.lineOf(session, 'midi');
  t.check(midiLine.startsWith('MIDI was not allowed'), 'with MIDI refused the MIDI line says: ' + midiLine);
  t.check((await t.lineOf(session, 'keys')).startsWith('piano keys on, Z is C3'), 'without MIDI the piano keys do not start on at C3');
  await t.pressForScreen(session, 'KeyC');
  const options = { words: ['VGA2'] };
  const start = await t.findStart(['key "c"'], await t.canvasPicture(session), 'piano-question', options);
  const asked = await t.askedNote(start.clock, ['key "c"'], options);
  const wrong = wrongFor(asked);
  const lines = ['clock ' + start.clock, 'key "c"', 'midi 90 ' + hex(wrong) + ' 40'];
  await t.press(session, pianoKey(wrong));
  await t.canvasShows(session, t.repeated(await t.dump(lines, 'piano-wrong.png', options), 2), 'piano-wrong');
  t.ok('the piano key ' + pianoKey(wrong) + ' (note ' + wrong + ') is judged wrong: the screen is the script host\'s after that note');

  // The time shown after the second answer is the page's own: only the score's first line is compared.
  const rightPng = await t.dump([...lines, 'midi 90 ' + hex(asked) + ' 40'], 'piano-right.png', options);
  const expected = t.repeated(rightPng, 2), [top, bottom] = firstBand(expected);
  await t.press(session, pianoKey(asked));
  let canvas;
  for (let tries = 0; tries < 50; tries++) {
    canvas = await t.canvasPicture(session);
    if (!rowsDiffer(canvas, expected, top, bottom)) break;
    await t.sleep(100);
  }
  t.check(!rowsDiffer(canvas, expected, top, bottom), 'after the piano key for note ' + asked + ' the score is not the script host\'s');
  t.ok('the piano key ' + pianoKey(asked) + ' (note ' + asked + ') answers right: the score is the script host\'s');
  t.noPageErrors(session, 'the piano keys');
  await t.closePage(session);
}

t.runChecks([
  ['MIDI at the start and for the answers', startAndAnswers],
  ['a keyboard plugged in after the start', pluggedInLater],
  ['a second keyboard after the first was unplugged', secondKeyboard],
  ['notes on another channel than 1', otherChannel],
  ['the piano keys without MIDI', pianoKeysWithoutMidi],
]);
