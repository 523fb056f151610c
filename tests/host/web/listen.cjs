// The Microphone control in headless Chromium with a fake microphone that plays a WAV made here:
// nothing is asked of the browser until the control is pressed; a whole practice answered by the
// recording gets the script host's verdicts; the listening is kept for the next visit; a refused
// microphone and one lost mid-practice each give one line while the drill goes on; the transpose
// shifts the MIDI input's notes too; the synth plays only the verdicts while the page listens.
// Prints the page's listening CPU.
'use strict';

const path = require('path');
const { execFileSync } = require('child_process');
const t = require('./web_support.js');

const hex = (note) => note.toString(16).toUpperCase();
const wav = path.join(t.work, 'practice.wav');
t.useLaunchFlags(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
  '--use-file-for-fake-audio-capture=' + wav + '%noloop', '--autoplay-policy=no-user-gesture-required']);

// The recording: piano notes as a laptop's microphone hears them in a room, after a rest, each for
// NoteSeconds with a rest of RestSeconds after it, long enough for the program to judge it and ask
// the next.
const LeadSeconds = 1.5, NoteSeconds = 1.0, RestSeconds = 1.4;
const Questions = 5;
// C Position asks C3 to G4.
const asks = Array.from({ length: 32 }, (_, i) => 48 + i);

function makeRecording(notes) {
  const played = notes.map((note, i) => {
    const on = LeadSeconds + i * (NoteSeconds + RestSeconds);
    return note + ':' + on.toFixed(2) + ':' + (on + NoteSeconds).toFixed(2);
  });
  execFileSync(process.env.LISTEN_CORPUS, ['render', '--effects=room,mic', wav, ...played]);
}

// Every getUserMedia call, with what it asked for; and the streams given, to lose one. The time of
// day stands at noon, so that the program's questions come as the script host's from 12:00:00.
function watchMicrophone(refuse) {
  const noon = new Date(2027, 0, 5, 12, 0, 0).getTime();
  Date.now = () => noon;
  window.microphoneCalls = [];
  window.microphoneStreams = [];
  const devices = navigator.mediaDevices;
  const given = devices.getUserMedia.bind(devices);
  devices.getUserMedia = async (constraints) => {
    window.microphoneCalls.push(JSON.parse(JSON.stringify(constraints)));
    if (refuse) throw new DOMException('Permission denied', 'NotAllowedError');
    const stream = await given(constraints);
    window.microphoneStreams.push(stream);
    return stream;
  };
}

const calls = (session) => session.page.evaluate(() => window.microphoneCalls.length);
const words = (session) => session.page.evaluate(() => Module.UTF8ToString(Module._clavimar_listen_words()));
const barLine = (session) => session.page.evaluate(() => (document.getElementById('bar-listen') || {}).textContent || '');

// The note in C Position's range that answers the question after these lines right.
async function exactNote(clock, lines) {
  const before = t.verdictsIn(t.messagesOf((await t.scriptHost(['clock ' + clock, ...lines])).bytes)).length;
  const results = await Promise.all(asks.map((note) => t.scriptHost(['clock ' + clock, ...lines, 'midi 90 ' + hex(note) + ' 40'])));
  const right = asks.filter((note, i) => t.same(t.verdictsIn(t.messagesOf(results[i].bytes))[before], t.rightSound));
  t.check(right.length === 1, 'from ' + clock + ' the notes ' + right.join(', ') + ' answer right, not one');
  return right[0];
}

let kept = null;  // the context of the whole practice, for the next visit

async function wholePractice() {
  const session = await t.openPage({ midi: { outputsOnly: ['Synth'] }, before: [watchMicrophone, false] });
  const page = session.page;
  await t.sleep(500);
  t.check(await calls(session) === 0, 'the page asked for the microphone before the control was pressed');
  t.check(await page.$eval('#microphone', (b) => b.getAttribute('aria-pressed')) === 'false', 'the control is pressed before a press');

  await t.pressForScreen(session, 'KeyC');
  const start = await t.findStart(['key "c"'], await t.canvasPicture(session), 'listen-question');
  const lines = ['key "c"'];
  const notes = [];
  for (let i = 0; i < Questions; i++) {
    const note = await exactNote(start.clock, lines);
    notes.push(note);
    lines.push('midi 90 ' + hex(note) + ' 40', 'midi 80 ' + hex(note) + ' 00');
  }
  makeRecording(notes);
  const expected = t.messagesOf((await t.scriptHost(['clock ' + start.clock, ...lines, 'key Esc'])).bytes);
  const before = (await t.sent(session)).length;

  await page.evaluate(() => {
    window.heardNotes = [];
    window.clavimarPage.listen('heard', (bytes) => window.heardNotes.push([Math.round(performance.now()), ...bytes]));
  });
  await t.clickControl(session, '#microphone');
  await page.waitForFunction(() => window.clavimarPage.listening, { timeout: 5000 })
    .catch(async () => { throw new Error('the page does not listen: ' + await barLine(session)); });
  const asked = await page.evaluate(() => window.microphoneCalls);
  t.check(asked.length === 1, 'the control asked ' + asked.length + ' times');
  const audio = asked[0].audio || {};
  t.check(audio.echoCancellation === false && audio.noiseSuppression === false && audio.autoGainControl === false,
    'the microphone was asked with its processing on: ' + JSON.stringify(asked[0]));
  t.ok('nothing is asked until the Microphone control is pressed; then once, with the echo cancelling, noise suppression and gain control off');

  const seconds = LeadSeconds + notes.length * (NoteSeconds + RestSeconds);
  await page.waitForFunction((before, count) => window.fakeMidi.sent.slice(before).filter((entry) =>
    entry[1][0] === 0x99 && entry[1][2] === 100).length >= count, { timeout: (seconds + 8) * 1000 }, before, notes.length)
    .catch(async () => { throw new Error('the recording of ' + notes.join(' ') + ' was not judged: ' + JSON.stringify(t.verdictsIn(await t.sent(session)))); });
  const heard = await words(session);
  t.check(heard === 'listening: ' + noteName(notes[notes.length - 1]), 'the row says ' + heard + ' after the last note');
  await t.sleep(RestSeconds * 1000);
  await t.press(session, 'Escape');
  await t.waitSent(session, expected.length, 'the report');
  const got = await t.sent(session);
  t.check(t.same(t.verdictsIn(got), t.verdictsIn(expected)), 'notes ' + notes.join(' ') + ' heard as ' +
    JSON.stringify(await page.evaluate(() => window.heardNotes)) + ': the verdicts were ' + JSON.stringify(t.verdictsIn(got)) + ', the script host\'s ' +
    JSON.stringify(t.verdictsIn(expected)));
  t.check(t.same(got, expected), 'the page sent ' + JSON.stringify(got) + ', the script host ' + JSON.stringify(expected));
  const stats = await page.evaluate(() => window.clavimarPage.listenStats());
  t.ok('notes ' + notes.join(' ') + ' played into the microphone answer the practice right, every message the script host\'s; the row said "' + heard + '"');
  console.log('listening CPU on the page\'s thread: ' + (100 * stats.busyMillis / stats.millis).toFixed(2) + '% of a core (' +
    (stats.samples / stats.rate).toFixed(1) + ' s of ' + stats.rate + ' Hz samples in ' + (stats.millis / 1000).toFixed(1) + ' s)');

  // Lost mid-run: one line, the note ends, the program goes on.
  await page.evaluate(() => window.microphoneStreams[0].getAudioTracks()[0].dispatchEvent(new Event('ended')));
  await page.waitForFunction(() => !window.clavimarPage.listening, { timeout: 3000 });
  const lost = await barLine(session);
  t.check(/lost/.test(lost), 'a lost microphone says ' + JSON.stringify(lost));
  await t.sleep(200);
  t.check(await words(session) === 'no microphone', 'after the loss the row says ' + await words(session));
  await t.press(session, 'Space');
  await t.waitStartedAgain(session, 2, 'Space at the report after the microphone was lost');
  t.ok('a microphone lost says so in one line (' + lost + '), the row says "no microphone", and the program goes on');
  t.noPageErrors(session, 'the practice by microphone');
  kept = session;
}

// The visit after one that listened listens again without a press, as the permission stands.
async function nextVisit() {
  t.check(kept, 'no page listened before');
  const session = kept;
  await session.page.evaluate(() => document.getElementById('microphone').click());
  await session.page.waitForFunction(() => window.clavimarPage.listening, { timeout: 5000 });
  await t.reload(session);
  await session.page.waitForFunction(() => window.clavimarPage.listening, { timeout: 5000 })
    .catch(() => { throw new Error('the next visit does not listen'); });
  t.check(await calls(session) === 1, 'the next visit asked ' + await calls(session) + ' times');
  await session.page.waitForFunction(() => Module.UTF8ToString(Module._clavimar_listen_words()).startsWith('listening'), { timeout: 3000 });
  t.ok('the next visit listens again by itself (' + await words(session) + ')');
  // Turned off, it stays off at the next.
  await t.clickControl(session, '#microphone');
  await t.reload(session);
  await t.sleep(500);
  t.check(await calls(session) === 0 && !(await session.page.evaluate(() => window.clavimarPage.listening)),
    'a visit after the control was turned off listens');
  t.ok('turned off, the next visit does not listen');
  t.noPageErrors(session, 'the next visit');
  await t.closePage(session);
}

// Refused: one line, the row says so, and a MIDI keyboard still answers, its notes transposed.
async function refusedAndTransposed() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] }, before: [watchMicrophone, true] });
  const page = session.page;
  await t.clickControl(session, '#microphone');
  await page.waitForFunction(() => /not allowed/.test((document.getElementById('bar-listen') || {}).textContent || ''), { timeout: 3000 })
    .catch(async () => { throw new Error('a refusal says ' + JSON.stringify(await barLine(session))); });
  t.check(await words(session) === 'no microphone', 'refused, the row says ' + await words(session));
  t.ok('a refused microphone says so in one line: ' + await barLine(session));

  await page.evaluate(() => {
    const field = document.getElementById('transpose');
    field.value = '2';
    field.dispatchEvent(new Event('change'));
  });
  await t.pressForScreen(session, 'KeyC');
  const start = await t.findStart(['key "c"'], await t.canvasPicture(session), 'listen-transpose');
  const asked = await exactNote(start.clock, ['key "c"']);
  await page.evaluate((note) => window.fakeMidi.play([0x90, note, 0x40]), asked - 2);
  await page.waitForFunction(() => window.fakeMidi.sent.some((entry) => entry[1][0] === 0x99 && entry[1][2] === 100), { timeout: 5000 });
  const verdicts = t.verdictsIn(await t.sent(session));
  t.check(t.same(verdicts, [t.rightSound]), 'note ' + (asked - 2) + ' transposed by 2 for ' + asked + ' gave ' + JSON.stringify(verdicts));
  t.check(await page.evaluate(() => localStorage.getItem('clavimar.transpose')) === '2', 'the transpose is not kept');
  t.ok('with the transpose at +2, note ' + (asked - 2) + ' from the MIDI keyboard answers ' + asked + ' right');
  t.noPageErrors(session, 'the refused microphone');
  await t.closePage(session);
}

// While the page listens, the built-in synth plays the program's verdicts but not the notes heard:
// the student hears their own instrument.
async function synthPlaysOnlyTheVerdicts() {
  const session = await t.openPage({ midi: { ports: [] }, before: [watchMicrophone, false] });
  const page = session.page;
  await t.pressForScreen(session, 'KeyC');
  await page.waitForFunction(() => clavimarPage.sound.ready && clavimarPage.sound.started, { timeout: 15000 })
    .catch(async () => { throw new Error('the synth did not start: ' + await page.evaluate(() => clavimarPage.synthState())); });
  await page.evaluate(() => {
    window.synthNotes = [];
    window.heardNotes = [];
    const synth = clavimarPage.sound.synth, given = synth.midiNoteOn.bind(synth);
    synth.midiNoteOn = (channel, note, velocity) => {
      window.synthNotes.push([channel, note]);
      return given(channel, note, velocity);
    };
    clavimarPage.listen('heard', (bytes) => window.heardNotes.push(Array.from(bytes)));
  });
  await t.clickControl(session, '#microphone');
  await page.waitForFunction(() => window.heardNotes.filter((m) => m[0] === 0x90).length >= 2 &&
    window.synthNotes.some(([channel]) => channel === 9), { timeout: 15000 })
    .catch(async () => { throw new Error('no notes heard and judged: ' + JSON.stringify(await page.evaluate(() => [window.heardNotes, window.synthNotes]))); });
  const played = await page.evaluate(() => window.synthNotes);
  t.check(played.every(([channel]) => channel === 9), 'while listening the synth played the notes heard: ' + JSON.stringify(played));
  t.ok('while the page listens the synth plays the verdicts (' + JSON.stringify(played) + ') and none of the notes heard');
  t.noPageErrors(session, 'the synth while listening');
  await t.closePage(session);
}

const noteName = (note) => ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'][note % 12] + (Math.floor(note / 12) - 1);

t.runChecks([
  ['a whole practice by microphone', wholePractice],
  ['the next visit', nextVisit],
  ['a refused microphone and the transpose', refusedAndTransposed],
  ['the synth while listening', synthPlaysOnlyTheVerdicts],
]);
