// The page's controls around the PC's screen: the MIDI ports, the synth, the strip, full screen,
// the practice words, and the status line of what is connected and what plays the answers. What
// the student chooses is kept in the browser (localStorage) for the page's address.
'use strict';

(function () {
  const page = window.clavimarPage;
  const element = (id) => document.getElementById(id);
  const keyPrefix = 'clavimar.';

  // The browser's own storage may refuse (a private window, a policy): the choices then last as
  // long as the page does.
  const kept = {
    get(name) {
      try { return localStorage.getItem(keyPrefix + name); } catch (error) { return null; }
    },
    set(name, value) {
      try {
        if (value === null) localStorage.removeItem(keyPrefix + name);
        else localStorage.setItem(keyPrefix + name, value);
      } catch (error) {
        // Kept for this page alone.
      }
    },
  };

  const canvas = element('canvas');
  const backToScreen = () => canvas.focus();

  // --- What is read before the program starts ---

  page.preferredInput = kept.get('midi-input');
  page.preferredOutput = kept.get('midi-output');
  const synthModes = ['auto', 'on', 'off'];
  page.synthMode = synthModes.includes(kept.get('synth')) ? kept.get('synth') : 'auto';

  function storedWords() {
    try {
      const words = JSON.parse(kept.get('practice-words') || '[]');
      return Array.isArray(words) ? words.filter((word) => typeof word === 'string' && word && !word.startsWith('--')) : [];
    } catch (error) {
      return [];
    }
  }
  // The words the program runs with: given as on a desktop's command line, before the address's;
  // each start in place takes those chosen then.
  let startedWords = storedWords();
  page.startWords.push(...startedWords);
  page.listen('starting', () => {
    startedWords = storedWords();
    page.startWords.splice(0, page.startWords.length, ...startedWords);
    say('words-note', '');
    element('words-restart').hidden = true;
  });

  // --- MIDI ports ---

  function fillPicker(select, ports, inUse, preferred) {
    const names = [];
    if (ports)
      for (const port of ports.values())
        if (port.state !== 'disconnected' && port.name && !names.includes(port.name)) names.push(port.name);
    // A remembered port that is away is still the choice: it is taken again when it comes back.
    if (preferred && !names.includes(preferred)) names.push(preferred);
    select.replaceChildren(new Option('the first keyboard', ''));
    for (const name of names) {
      const away = ports && ![...ports.values()].some((port) => port.name === name && port.state !== 'disconnected');
      select.add(new Option(name + (away ? ' (not there)' : ''), name));
    }
    select.value = preferred && names.includes(preferred) ? preferred : '';
    select.title = inUse ? 'In use: ' + inUse.name : 'None in use';
    select.disabled = !page.midiAccess;
  }

  function showPorts() {
    const access = page.midiAccess;
    fillPicker(element('midi-input'), access && access.inputs, page.input, page.preferredInput);
    fillPicker(element('midi-output'), access && access.outputs, page.output, page.preferredOutput);
    showStatus();
  }

  const pick = (select, preference, key) => select.addEventListener('change', () => {
    page[preference] = select.value || null;
    kept.set(key, page[preference]);
    page.choosePorts();
    showPorts();
    backToScreen();
  });
  pick(element('midi-input'), 'preferredInput', 'midi-input');
  pick(element('midi-output'), 'preferredOutput', 'midi-output');
  page.listen('ports', showPorts);

  // --- The synth, the strip, full screen ---

  const synth = element('synth-mode');
  synth.value = page.synthMode;
  synth.addEventListener('change', () => {
    page.synthMode = synth.value;
    kept.set('synth', synth.value);
    showStatus();
    backToScreen();
  });

  const strip = element('strip-on');
  strip.checked = kept.get('strip') !== 'off';
  const stripThere = () => typeof Module !== 'undefined' && typeof Module._clavimar_set_strip === 'function';
  // The address's --keyboard-strip has the last word, as the command line has over clavimar.conf.
  const stripInAddress = () => location.search.slice(1).split('&').some((word) => decodeURIComponent(word).startsWith('--keyboard-strip='));
  function applyStrip(atStart) {
    if (!page.running || !stripThere()) return;
    if (atStart && (stripInAddress() || kept.get('strip') === null)) {
      strip.checked = Module._clavimar_strip_on() !== 0;
      return;
    }
    Module._clavimar_set_strip(strip.checked ? 1 : 0);
    page.poke();
  }
  strip.addEventListener('change', () => {
    kept.set('strip', strip.checked ? 'on' : 'off');
    applyStrip();
    backToScreen();
  });

  const screen = element('screen');
  element('full-screen').addEventListener('click', () => {
    const done = () => backToScreen();
    if (document.fullscreenElement) document.exitFullscreen().then(done, done);
    else if (screen.requestFullscreen) screen.requestFullscreen().then(done, (error) => say('words-note', 'Full screen was refused: ' + error.message));
  });

  // --- The practice words ---

  function say(id, text) { element(id).textContent = text; }

  // A word written NAME=VALUE takes one of the values the program gives for it (KEY=: none, the
  // fifteen keys, ANY); the others are on or off. Each control gives its word, or none.
  const wordControls = [];

  function valueChoice(prefix, values, taken, title) {
    const select = document.createElement('select');
    select.dataset.word = prefix;
    select.title = title;
    select.add(new Option('none', ''));
    for (const value of values) select.add(new Option(value, value));
    const takenValue = taken && values.find((value) => value.toUpperCase() === taken.slice(prefix.length).toUpperCase());
    select.value = takenValue || '';
    select.addEventListener('change', () => {
      wordsChanged();
      backToScreen();
    });
    wordControls.push(() => (select.value ? prefix + select.value : null));
    return select;
  }

  function showWords(known) {
    const box = element('practice-words');
    box.replaceChildren();
    wordControls.length = 0;
    const chosen = storedWords();
    for (const { word, does, values } of known) {
      const equals = word.indexOf('=');
      const prefix = equals < 0 ? word : word.slice(0, equals + 1);
      const taken = chosen.find((w) => (equals < 0 ? w.toUpperCase() === word.toUpperCase() : w.toUpperCase().startsWith(prefix.toUpperCase())));
      const label = document.createElement('label');
      label.title = does;
      if (equals >= 0) {
        label.append(prefix, valueChoice(prefix, Array.isArray(values) ? values : [], taken, does));
        box.append(label, ' ');
        continue;
      }
      const check = document.createElement('input');
      check.type = 'checkbox';
      check.dataset.word = word;
      label.append(check, ' ' + word);
      check.checked = Boolean(taken);
      check.addEventListener('change', () => {
        wordsChanged();
        backToScreen();
      });
      wordControls.push(() => (check.checked ? word : null));
      box.append(label, ' ');
    }
    // A kept word the page no longer offers (a key it cannot read, say) is dropped, and the next
    // start runs without it.
    if (!sameWords(chosenWords(), chosen)) wordsChanged();
  }

  const sameWords = (a, b) => JSON.stringify([...a].sort()) === JSON.stringify([...b].sort());

  function chosenWords() {
    return wordControls.map((word) => word()).filter((word) => word);
  }

  // The program read its words at its start: a change waits for the next one.
  function wordsChanged() {
    const words = chosenWords();
    kept.set('practice-words', JSON.stringify(words));
    const changed = !sameWords(words, startedWords);
    say('words-note', changed ? 'The program reads its words at its start: ' + (words.length ? words.join(' ') : 'none') +
      ' from the next start.' : '');
    element('words-restart').hidden = !changed;
  }
  element('words-restart').addEventListener('click', () => {
    page.startAgain();
    backToScreen();
  });

  // --- The status line, as the desktop's start-up line ---

  function synthState() {
    if (typeof page.synthState !== 'function') return null;
    try {
      const state = page.synthState();
      if (state === null || state === undefined || state === '') return null;
      return typeof state === 'string' ? state : String(state.text || state.state || state);
    } catch (error) {
      return null;
    }
  }

  function statusLine() {
    let ports;
    if (!navigator.requestMIDIAccess) ports = 'no Web MIDI in this browser';
    else if (!page.midiAccess) ports = 'Web MIDI: no access';
    else
      ports = 'Web MIDI: input from ' + (page.input ? page.input.name : 'none (the letter rows play)') +
        ', output to ' + (page.output ? page.output.name : 'none');
    let answers;
    const sound = synthState();
    const synthToo = sound && !/^silent/.test(sound) && page.synthMode === 'on';
    if (page.output) answers = 'the answers play on ' + page.output.name + (synthToo ? ' and the built-in synth' : '');
    else if (sound && !/^silent/.test(sound)) answers = 'the answers play on the built-in synth';
    else if (sound) answers = 'nothing plays the answers: ' + sound.replace(/^silent:\s*/, '');
    else if (page.synthMode === 'off') answers = 'nothing plays the answers: no output device, and the built-in synth is off';
    else answers = 'nothing plays the answers: no output device';
    return ports + '; ' + answers;
  }

  function showStatus() { say('status', statusLine()); }
  // The synth's state changes on its own (the browser lets its sound start on the first touch).
  if (page.listeners.sound) page.listen('sound', showStatus);
  showStatus();

  // --- Once the program runs ---

  function offerWords() {
    try {
      showWords(JSON.parse(Module.UTF8ToString(Module._clavimar_practice_words())));
    } catch (error) {
      say('words-note', 'The practice words could not be read: ' + error.message);
    }
  }

  // Called while the program is at work: the rest waits until it waits.
  page.listen('started', () => setTimeout(() => {
    applyStrip(true);
    strip.disabled = !stripThere();
    if (strip.disabled) strip.parentElement.title = 'This page has no strip';
    offerWords();
    showPorts();
  }, 0));
  // A start refused for its words still lets them be changed for the next.
  page.listen('ended', () => setTimeout(() => {
    if (!element('practice-words').hasChildNodes() && typeof Module !== 'undefined' &&
      typeof Module._clavimar_practice_words === 'function') offerWords();
  }, 0));
})();
