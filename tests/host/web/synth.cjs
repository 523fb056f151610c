// The page's built-in synth, heard through a recorder on its output: the verdicts sound and differ,
// a device at the output keeps it silent unless it is on, it stops rendering when quiet and starts
// at the next note, it renders on the page's thread where there is no AudioWorklet, and it says so
// when it has no soundfont. It is ready on its first soundfont while the whole one is held back,
// and takes the whole one in once it comes, a patch the first lacks sounding then.
'use strict';

const t = require('./web_support.js');

const keyboard = 'Keystation 49';
// Below every range the options offer: always a wrong answer.
const wrongNote = 20;
// What the program sends for a verdict: the right answer's tambourine, the wrong answer's cymbal.
const isVerdict = (bytes) => bytes[0] === 0x99 && (bytes[1] === 54 || bytes[1] === 55) && bytes[2] > 0;

// Where the page has no AudioWorklet, as in a page served over plain http from another host.
function hideAudioWorklet() {
  const real = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'audioWorklet');
  Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { configurable: true, get() { return undefined; } });
  window.realAudioWorklet = (context) => real.get.call(context);
}

// Once the synth has its output: a recorder after it, and a log of what the program sends.
async function tapSynth(session) {
  await session.page.waitForFunction(() => clavimarPage.sound.output || clavimarPage.sound.failed, { timeout: 10000 });
  await session.page.evaluate(async () => {
    window.sentLog = [];
    clavimarPage.listen('sent', (bytes) => sentLog.push(Array.from(bytes)));
    const sound = clavimarPage.sound;
    const code = `registerProcessor('tap', class extends AudioWorkletProcessor {
      constructor() {
        super();
        this.kept = [];
        this.port.onmessage = () => { this.port.postMessage(this.kept); this.kept = []; };
      }
      process(inputs) {
        const [left, right] = inputs[0];
        if (left) this.kept.push(right ? left.map((value, i) => (value + right[i]) / 2) : left.slice());
        return true;
      }
    });`;
    const worklet = window.realAudioWorklet ? realAudioWorklet(sound.context) : sound.context.audioWorklet;
    await worklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    window.synthTap = new AudioWorkletNode(sound.context, 'tap');
    sound.output.connect(synthTap);
    synthTap.connect(sound.context.destination);
  });
}

// The samples the recorder heard since it was last asked, as one array.
const take = (session) => session.page.evaluate(() => new Promise((resolve) => {
  synthTap.port.onmessage = (event) => {
    const all = [];
    for (const block of event.data) for (const value of block) all.push(value);
    resolve(all);
  };
  synthTap.port.postMessage('take');
}));

const peak = (samples) => samples.reduce((most, value) => Math.max(most, Math.abs(value)), 0);
const rms = (samples) => Math.sqrt(samples.reduce((sum, value) => sum + value * value, 0) / Math.max(samples.length, 1));

// Waits until the synth's output has been silent for a moment.
// Under it the synth counts as fallen silent: the tail of a sound before may still be in what a
// silent mode records next, far below any note of its own.
const Silence = 1e-3;

async function quiet(session) {
  for (let tries = 0; tries < 40; tries++) {
    await t.sleep(250);
    if (peak(await take(session)) < Silence) return;
  }
  throw new Error('the synth never fell silent');
}

// Plays `note` on the keyboard (velocity 1: the student's own note far under the verdict's sound),
// and records the synth from just before it to `millis` after the verdict. Gives the verdict and
// the samples.
async function answer(session, note, millis = 800) {
  await take(session);
  const before = await session.page.evaluate(() => sentLog.length);
  await session.page.evaluate((note) => fakeMidi.play([0x90, note, 1]), note);
  await session.page.waitForFunction((before) => sentLog.slice(before).some((bytes) =>
    bytes[0] === 0x99 && (bytes[1] === 54 || bytes[1] === 55) && bytes[2] > 0), { timeout: 5000 }, before)
    .catch(() => { throw new Error('note ' + note + ' was not judged'); });
  await session.page.evaluate((note) => fakeMidi.play([0x80, note, 0]), note);
  await t.sleep(millis);
  const verdict = (await session.page.evaluate((before) => sentLog.slice(before), before)).find(isVerdict);
  return { right: verdict[1] === 54, samples: await take(session) };
}

// The sound's spectrum in bands a third of an octave wide, 150 Hz to 12 kHz, in dB: Hann-windowed
// blocks of 2048 samples from its first loud sample on, averaged.
function spectrum(samples, rate) {
  const size = 2048, start = samples.findIndex((value) => Math.abs(value) > 0.01);
  const power = new Float64Array(size / 2);
  let blocks = 0;
  for (let at = start; at + size <= Math.min(samples.length, start + rate / 2); at += size / 2, blocks++) {
    const re = new Float64Array(size), im = new Float64Array(size);
    for (let i = 0; i < size; i++) re[i] = samples[at + i] * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / size));
    fft(re, im);
    for (let i = 0; i < size / 2; i++) power[i] += re[i] * re[i] + im[i] * im[i];
  }
  const bands = [];
  for (let low = 150; low < 12000; low *= Math.pow(2, 1 / 3)) {
    let sum = 0;
    for (let i = Math.ceil((low * size) / rate); i < (low * Math.pow(2, 1 / 3) * size) / rate; i++) sum += power[i];
    bands.push(10 * Math.log10(sum / Math.max(blocks, 1) + 1e-12));
  }
  return bands;
}

function fft(re, im) {
  const n = re.length;
  for (let i = 1, j = 0; i < n; i++) {
    let bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      [re[i], re[j]] = [re[j], re[i]];
      [im[i], im[j]] = [im[j], im[i]];
    }
  }
  for (let length = 2; length <= n; length <<= 1) {
    const angle = (-2 * Math.PI) / length;
    for (let i = 0; i < n; i += length)
      for (let k = 0; k < length / 2; k++) {
        const wr = Math.cos(angle * k), wi = Math.sin(angle * k);
        const a = i + k, b = a + length / 2;
        const tr = re[b] * wr - im[b] * wi, ti = re[b] * wi + im[b] * wr;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
  }
}

// The sound's energy from a tenth of a second after its first loud sample to seven tenths.
function tail(samples, rate) {
  const start = samples.findIndex((value) => Math.abs(value) > 0.01);
  return samples.slice(start + rate / 10, start + (7 * rate) / 10).reduce((sum, value) => sum + value * value, 0);
}

const meanDifference = (a, b) => a.reduce((sum, value, i) => sum + Math.abs(value - b[i]), 0) / a.length;
const state = (session) => session.page.evaluate(() => clavimarPage.synthState());

async function waitState(session, expected, what) {
  await session.page.waitForFunction((expected) => clavimarPage.synthState() === expected, { timeout: 10000 }, expected)
    .catch(async () => { throw new Error(what + ': the synth says "' + await state(session) + '", not "' + expected + '"'); });
}

// The notes of C Position in turn, each judged and its sound let die away before the next,
// until one is right.
async function answerRight(session) {
  for (const note of [48, 50, 52, 53, 55, 60, 62, 64, 65, 67]) {
    const heard = await answer(session, note);
    if (heard.right) return heard;
    await quiet(session);
  }
  throw new Error('no note of C Position answered the question right');
}

async function verdictsSound() {
  const session = await t.openPage({ midi: { inputsOnly: [keyboard] } });
  await tapSynth(session);
  t.check(await session.page.evaluate(() => clavimarPage.sound.worklet), 'the synth does not render in an AudioWorklet');
  await waitState(session, 'silent: sound starts at your first key or click', 'before any key');
  const line = await t.lineOf(session, 'sound');
  t.check(line === 'Sound starts at your first key or click.', 'before any key the sound line says: ' + line);
  const before = await t.lineOf(session, 'status');
  t.check(before === 'playing on ' + keyboard + ' \u00B7 sound starts at your first key or click', 'before any key the status line says: ' + before);
  t.ok('before any key the page says: ' + line);

  await t.pressForScreen(session, 'KeyC');
  await waitState(session, 'answers on the built-in synth', 'after the first key');
  // The bar's one line follows the synth as it starts, and says nothing of the wait left behind.
  const after = await t.lineOf(session, 'status');
  t.check(after === 'playing on ' + keyboard + ' \u00B7 answers on the built-in synth', 'once the sound started the status line says: ' + after);
  t.ok('the first key starts the sound: ' + await t.lineOf(session, 'sound') + '; the status line says: ' + after);

  const rate = await session.page.evaluate(() => clavimarPage.sound.context.sampleRate);
  const wrong = await answer(session, wrongNote);
  t.check(!wrong.right, 'note ' + wrongNote + ' was judged right');
  await quiet(session);
  const right = await answerRight(session);
  for (const [what, heard] of [['wrong', wrong], ['right', right]])
    t.check(rms(heard.samples) > 0.005 && peak(heard.samples) > 0.05, 'the ' + what + ' answer\'s sound is all but silent: peak ' +
      peak(heard.samples).toFixed(4) + ', rms ' + rms(heard.samples).toFixed(5));
  const difference = meanDifference(spectrum(wrong.samples, rate), spectrum(right.samples, rate));
  t.check(difference > 3, 'the right and the wrong answer sound alike: their spectra differ by ' + difference.toFixed(1) + ' dB a band');
  t.ok('a wrong and a right answer sound on the synth (peaks ' + peak(wrong.samples).toFixed(3) + ' and ' +
    peak(right.samples).toFixed(3) + '), and their spectra differ by ' + difference.toFixed(1) + ' dB a band');

  // The program ends the verdict's drum note at once: the drum rings on all the same, as the same
  // drum does when nothing ends it.
  await quiet(session);
  await take(session);
  await session.page.evaluate(() => clavimarPage.heard(Uint8Array.of(0x99, 55, 100)));
  await t.sleep(800);
  const rung = await take(session);
  const ringing = tail(wrong.samples, rate) / tail(rung, rate);
  t.check(ringing > 0.85, 'the wrong answer\'s cymbal ends with its note-off: ' + (100 * ringing).toFixed(0) +
    ' % of the sound of one let ring');
  t.ok('the wrong answer\'s cymbal rings on past its note-off, as one that nothing ends (' + (100 * ringing).toFixed(0) + ' %)');

  await session.page.evaluate(() => {
    window.soundChanges = 0;
    clavimarPage.listen('sound', () => soundChanges++);
    clavimarPage.synthMode = 'off';
  });
  t.check(await state(session) === 'silent: synth off', 'with the synth off it says: ' + await state(session));
  t.check(await session.page.evaluate(() => soundChanges) === 1, 'the page\'s parts were not told once that the synth is off');
  const off = await answer(session, wrongNote, 400);
  t.check(peak(off.samples) === 0, 'with the synth off a wrong answer sounds: peak ' + peak(off.samples));
  t.ok('with the synth off the answers are silent, and it says "' + await state(session) + '"');
  t.noPageErrors(session, 'the verdicts on the synth');
  await t.closePage(session);
}

// With a device at the output: each mode, and whether a wrong answer (the student's note at full
// velocity too) sounds on the synth meanwhile.
const withDevice = [
  { mode: 'auto', sounds: false },
  { mode: 'on', sounds: true },
  { mode: 'off', sounds: false },
];

async function deviceAtTheOutput() {
  const session = await t.openPage({ midi: { ports: [keyboard] } });
  await tapSynth(session);
  await t.pressForScreen(session, 'KeyC');
  await session.page.waitForFunction(() => clavimarPage.sound.ready && clavimarPage.sound.started, { timeout: 10000 });
  for (const { mode, sounds } of withDevice) {
    await session.page.evaluate((mode) => (clavimarPage.synthMode = mode), mode);
    t.check(await state(session) === 'answers on ' + keyboard, mode + ': the synth says ' + await state(session));
    const sentBefore = (await t.sent(session)).length;
    await take(session);
    await session.page.evaluate((note) => fakeMidi.play([0x90, note, 100]), wrongNote);
    await t.sleep(600);
    await session.page.evaluate((note) => fakeMidi.play([0x80, note, 0]), wrongNote);
    const heard = await take(session);
    t.check((await t.sent(session)).slice(sentBefore).some(isVerdict), mode + ': the device did not get the verdict');
    t.check(sounds ? peak(heard) > 0.05 : peak(heard) < Silence, mode + ': the synth\'s peak is ' + peak(heard).toFixed(4));
    t.ok('with ' + keyboard + ' at the output and the synth ' + mode + ', the synth ' + (sounds ? 'plays too' : 'is silent') +
      ' (peak ' + peak(heard).toFixed(3) + ')');
    await quiet(session);
  }

  // A note held on the synth ends at once when the synth no longer plays.
  await session.page.evaluate(() => (clavimarPage.synthMode = 'on'));
  await session.page.evaluate((note) => fakeMidi.play([0x90, note, 100]), wrongNote + 40);
  await t.sleep(300);
  await session.page.evaluate(() => (clavimarPage.synthMode = 'auto'));
  await t.sleep(100);
  await take(session);
  await t.sleep(300);
  const held = await take(session);
  await session.page.evaluate((note) => fakeMidi.play([0x80, note, 0]), wrongNote + 40);
  t.check(held.length > 0 && peak(held) === 0, 'a held note goes on sounding after the synth went back to auto: peak ' + peak(held));
  t.ok('a note held on the synth ends when it goes back to auto with a device at the output');
  t.noPageErrors(session, 'a device at the output');
  await t.closePage(session);
}

async function quietAndAgain() {
  const session = await t.openPage({ midi: { inputsOnly: [keyboard] } });
  await tapSynth(session);
  await t.pressForScreen(session, 'KeyC');
  await waitState(session, 'answers on the built-in synth', 'after the first key');
  await answer(session, wrongNote, 100);
  await session.page.waitForFunction(() => clavimarPage.sound.context.state === 'suspended', { timeout: 15000 })
    .catch(() => { throw new Error('the synth goes on rendering after its sound died away'); });
  t.ok('once its sound died away the synth renders nothing (its audio context is suspended)');
  const again = await answer(session, wrongNote, 600);
  t.check(peak(again.samples) > 0.05, 'after the pause a wrong answer is silent: peak ' + peak(again.samples).toFixed(4));
  t.ok('the next answer starts it again, and sounds (peak ' + peak(again.samples).toFixed(3) + ')');
  t.noPageErrors(session, 'quiet and again');
  await t.closePage(session);
}

async function withoutAudioWorklet() {
  const session = await t.openPage({ midi: { inputsOnly: [keyboard] } });
  await session.page.evaluateOnNewDocument(hideAudioWorklet);
  await t.reload(session);
  await tapSynth(session);
  t.check(!(await session.page.evaluate(() => clavimarPage.sound.worklet)), 'the synth found an AudioWorklet that is not there');
  await t.pressForScreen(session, 'KeyC');
  await waitState(session, 'answers on the built-in synth', 'on the page\'s thread');
  const wrong = await answer(session, wrongNote);
  t.check(peak(wrong.samples) > 0.05, 'on the page\'s thread a wrong answer is all but silent: peak ' + peak(wrong.samples).toFixed(4));
  t.ok('without an AudioWorklet the synth renders on the page\'s thread, beside the program (peak ' +
    peak(wrong.samples).toFixed(3) + ')');
  t.noPageErrors(session, 'without an AudioWorklet');
  await t.closePage(session);
}

// Soundfonts that fail, served in place of the page's.
const badSoundFonts = [
  { what: 'missing', response: { status: 404, contentType: 'text/plain', body: 'not found' } },
  { what: 'not a soundfont', response: { status: 200, contentType: 'application/octet-stream', body: 'RIFF\u0004\u0000\u0000\u0000sfbk' } },
];

async function noSoundFont() {
  for (const { what, response } of badSoundFonts) {
    const session = await t.openPage({ midi: { inputsOnly: [keyboard] } });
    await session.page.setRequestInterception(true);
    session.page.on('request', (request) => (request.url().endsWith('.sf2') ? request.respond(response) : request.continue()));
    await t.reload(session);
    await waitState(session, 'silent: no soundfont', what);
    const line = await t.lineOf(session, 'sound');
    t.check(line === 'Sound: silent: no soundfont', what + ': the sound line says: ' + line);
    await t.pressForScreen(session, 'KeyC');
    await session.page.evaluate(() => { window.sentLog = []; clavimarPage.listen('sent', (bytes) => sentLog.push(Array.from(bytes))); });
    await session.page.evaluate((note) => fakeMidi.play([0x90, note, 100]), wrongNote);
    await session.page.waitForFunction(() => sentLog.some((bytes) => bytes[0] === 0x99), { timeout: 5000 })
      .catch(() => { throw new Error(what + ': without a soundfont the practice does not go on'); });
    t.ok('a soundfont ' + what + ': the page says "' + line + '" and the practice goes on');
    t.noPageErrors(session, 'a soundfont ' + what);
    await t.closePage(session);
  }
}

// A melodic note on a channel of its own, through the synth's input, recorded.
async function melodic(session, channel, note) {
  await take(session);
  await session.page.evaluate((channel, note) => clavimarPage.heard(Uint8Array.of(0x90 | channel, note, 100)), channel, note);
  await t.sleep(600);
  await session.page.evaluate((channel, note) => clavimarPage.heard(Uint8Array.of(0x80 | channel, note, 0)), channel, note);
  const samples = await take(session);
  await quiet(session);
  return samples;
}

const flute = 73, fluteChannel = 1, laterFluteChannel = 2, pianoChannel = 0, melodicNote = 72;

// The whole soundfont held back by the host till the test lets it go.
async function firstThenWhole() {
  const session = await t.openPage({ midi: { inputsOnly: [keyboard] } });
  const held = [];
  await session.page.setRequestInterception(true);
  session.page.on('request', (request) => (request.url().endsWith('/default-GM.sf2') ? held.push(request) : request.continue()));
  await t.reload(session);
  await tapSynth(session);
  await session.page.waitForFunction(() => clavimarPage.sound.ready || clavimarPage.sound.failed, { timeout: 20000 });
  const early = await session.page.evaluate(() => ({ ready: clavimarPage.sound.ready, whole: clavimarPage.sound.whole }));
  t.check(early.ready && !early.whole, 'the synth was not ready on its first soundfont: ' + JSON.stringify(early));
  await t.pressForScreen(session, 'KeyC');
  await waitState(session, 'answers on the built-in synth', 'on the first soundfont');
  t.check(held.length === 1, 'the whole soundfont was asked for ' + held.length + ' times while the synth started');
  t.ok('the synth is ready on its first soundfont while the whole one is still on its way');

  const rate = await session.page.evaluate(() => clavimarPage.sound.context.sampleRate);
  const wrong = await answer(session, wrongNote);
  await quiet(session);
  const right = await answerRight(session);
  await quiet(session);
  const verdicts = meanDifference(spectrum(wrong.samples, rate), spectrum(right.samples, rate));
  t.check(peak(wrong.samples) > 0.05 && peak(right.samples) > 0.05 && verdicts > 3, 'on the first soundfont the answers are silent or alike: peaks ' +
    peak(wrong.samples).toFixed(3) + ', ' + peak(right.samples).toFixed(3) + ', spectra ' + verdicts.toFixed(1) + ' dB a band apart');
  t.ok('a wrong and a right answer sound on the first soundfont (peaks ' + peak(wrong.samples).toFixed(3) + ' and ' +
    peak(right.samples).toFixed(3) + ', ' + verdicts.toFixed(1) + ' dB a band apart)');

  // A flute chosen now, which the first soundfont lacks: FluidSynth plays its piano meanwhile. Its
  // channels as loud as the piano's, which the program turned up.
  await session.page.evaluate((channels) => channels.forEach((channel) => clavimarPage.heard(Uint8Array.of(0xB0 | channel, 7, 127))),
    [fluteChannel, laterFluteChannel]);
  await session.page.evaluate((channel, program) => clavimarPage.heard(Uint8Array.of(0xC0 | channel, program)), fluteChannel, flute);
  const piano = spectrum(await melodic(session, pianoChannel, melodicNote), rate);
  const stillPiano = meanDifference(spectrum(await melodic(session, fluteChannel, melodicNote), rate), piano);
  t.check(stillPiano < 1.5, 'before the whole soundfont the flute\'s channel does not sound as the piano: ' + stillPiano.toFixed(1) + ' dB a band apart');

  held.splice(0).forEach((request) => request.continue());
  await session.page.waitForFunction(() => clavimarPage.sound.whole, { timeout: 20000 })
    .catch(() => { throw new Error('the whole soundfont never went in'); });
  const flutes = spectrum(await melodic(session, fluteChannel, melodicNote), rate);
  await session.page.evaluate((channel, program) => clavimarPage.heard(Uint8Array.of(0xC0 | channel, program)), laterFluteChannel, flute);
  const laterFlutes = spectrum(await melodic(session, laterFluteChannel, melodicNote), rate);
  const fromPiano = meanDifference(flutes, piano), fromLater = meanDifference(flutes, laterFlutes);
  t.check(fromPiano > 3 && fromLater < 1.5, 'after the whole soundfont the flute chosen before it is not a flute: ' + fromPiano.toFixed(1) +
    ' dB a band from the piano, ' + fromLater.toFixed(1) + ' from a flute chosen after');
  t.ok('a flute chosen on the first soundfont plays its piano (' + stillPiano.toFixed(1) + ' dB a band apart), and once the whole ' +
    'one is in, the flute (' + fromPiano.toFixed(1) + ' dB from the piano, ' + fromLater.toFixed(1) + ' from a flute chosen after)');
  const after = await answer(session, wrongNote);
  t.check(peak(after.samples) > 0.05, 'on the whole soundfont a wrong answer is all but silent: peak ' + peak(after.samples).toFixed(4));
  t.noPageErrors(session, 'the first soundfont, then the whole');
  await t.closePage(session);
}

t.runChecks([
  ['the answers on the built-in synth', verdictsSound],
  ['the first soundfont, then the whole', firstThenWhole],
  ['a device at the output', deviceAtTheOutput],
  ['quiet, and sound again', quietAndAgain],
  ['without an AudioWorklet', withoutAudioWorklet],
  ['no soundfont', noSoundFont],
]);
