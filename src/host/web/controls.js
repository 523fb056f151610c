// The page's controls in the bar's panel: the MIDI ports, the synth, the strip, the piano keys,
// full screen and the practice words. What the student chooses is kept in the browser
// (localStorage) for the page's address; the bar (bar.js) says what is connected.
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
  const backToScreen = () => page.backToScreen();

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

  const showStatus = () => page.showStatus();

  // --- The piano keys, as F12 turns them on and off on a desktop ---

  const pianoKeys = element('piano-keys');
  const pianoKeysThere = () => typeof Module !== 'undefined' && typeof Module._clavimar_piano_keys_on === 'function';
  const pianoKeysInAddress = () => location.search.slice(1).split('&').some((word) => decodeURIComponent(word).startsWith('--piano-keys='));
  const showPianoKeys = () => pianoKeys.setAttribute('aria-pressed', String(pianoKeysThere() && Module._clavimar_piano_keys_on() !== 0));
  // After page.js's own listener, which turns them on or off.
  pianoKeys.addEventListener('click', () => {
    if (!page.running || !pianoKeysThere()) return;
    kept.set('piano-keys', Module._clavimar_piano_keys_on() ? 'on' : 'off');
    showPianoKeys();
  });
  // The kept choice at the start, unless the address's --piano-keys has the last word; on a touch
  // screen alone, off until chosen.
  function applyPianoKeys() {
    if (!page.running || !pianoKeysThere()) return;
    let wanted = kept.get('piano-keys');
    // A touch screen alone has no letter rows to play: their letters would only crowd the strip.
    const touchAlone = matchMedia('(any-pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches;
    if (wanted === null && !pianoKeysInAddress() && touchAlone) wanted = 'off';
    if ((wanted === 'on' || wanted === 'off') && !pianoKeysInAddress() && (Module._clavimar_piano_keys_on() !== 0) !== (wanted === 'on')) {
      Module._clavimar_toggle_piano_keys();
      page.poke();
    }
    showPianoKeys();
  }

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
    applyPianoKeys();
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
