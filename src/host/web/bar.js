// The slim bar over the PC's screen: the one status line (what the student plays on, what plays
// the answers, and on a touch screen what to touch), the page parts' short messages, and the
// panel of controls that opens from it. The panel's details say the same facts at length; both
// are drawn again at every change (the ports, the synth, the piano keys, the screen, the end).
'use strict';

(function () {
  const page = window.clavimarPage;
  const element = (id) => document.getElementById(id);
  const status = element('status');
  const panel = element('controls');
  const opener = element('controls-open');

  const touchScreen = matchMedia('(pointer: coarse)');
  page.touchScreen = () => touchScreen.matches;

  // --- What the page's parts say ---

  // The lines at length, in the panel; 'end' is the program's end, said in the bar alone.
  const said = { end: '' };
  page.sayLine = (id, text) => {
    if (id === 'end') said.end = text;
    else if (element(id)) element(id).textContent = text;
    showStatus();
  };

  // A short message in the bar, in an element of its own for each name; an empty text takes it
  // away. Gives the element, for a part that wants to style or fill it itself.
  page.barMessage = (name, text = '') => {
    const id = 'bar-' + name;
    let message = element(id);
    if (!message) {
      message = document.createElement('p');
      message.id = id;
      element('bar-messages').append(message);
    }
    message.textContent = text;
    return message;
  };

  // --- The one status line ---

  function soundWords() {
    if (typeof page.synthState !== 'function')
      return page.output ? 'answers on ' + page.output.name : 'nothing plays the answers';
    const state = String(page.synthState());
    if (/^silent: sound starts/.test(state))
      return touchScreen.matches ? 'sound starts at your first tap' : 'sound starts at your first key or click';
    if (state === 'silent: soundfont loading') return 'sound loading\u2026';
    return state;
  }

  function playWords() {
    // The microphone's note is on the strip's row; the bar says only that it listens.
    if (page.listening) return page.input ? 'listening, and playing on ' + page.input.name : 'listening';
    if (page.input) return 'playing on ' + page.input.name;
    const pianoKeys = page.pianoKeysState || '';
    if (touchScreen.matches) return 'play on the strip';
    if (pianoKeys.startsWith('piano keys on')) return pianoKeys;
    if (!page.midiAccess && !page.midiRefused) return 'no MIDI keyboard yet';
    return 'no MIDI keyboard';
  }

  // What a touch screen's student touches on the screen on show.
  function touchWords() {
    if (!touchScreen.matches || !page.running) return '';
    return page.screenIsGraphics ? 'End ends the practice' : 'tap a line';
  }

  function statusLine() {
    if (said.end) return said.end;
    if (!page.running) return 'Starting\u2026';
    // On a narrow touch screen the sound matters more than where to play: the strip is in sight.
    const parts = touchScreen.matches ? [touchWords(), soundWords(), playWords()] : [playWords(), soundWords()];
    return parts.filter((part) => part).join(' \u00B7 ');
  }

  function showStatus() {
    const text = statusLine();
    if (status.textContent !== text) status.textContent = text;
    status.title = text;
    if (touchScreen.matches && /^Sound starts/.test(element('sound').textContent))
      element('sound').textContent = 'Sound starts at your first tap.';
  }
  page.showStatus = showStatus;

  // The strip's row, drawn by the program, says what to touch as well.
  const tellTouch = () => {
    if (page.running && typeof Module._clavimar_set_touch === 'function') {
      Module._clavimar_set_touch(touchScreen.matches ? 1 : 0);
      page.poke();
    }
  };
  page.listen('started', () => setTimeout(tellTouch, 0));
  touchScreen.addEventListener('change', tellTouch);

  page.listen('ports', showStatus);
  page.listen('started', showStatus);
  page.listen('ended', showStatus);
  if (page.listeners.sound) page.listen('sound', showStatus);
  touchScreen.addEventListener('change', showStatus);

  // --- The panel ---

  function openPanel(open) {
    panel.hidden = !open;
    opener.setAttribute('aria-expanded', String(open));
  }
  page.openControls = openPanel;
  page.controlsOpen = () => !panel.hidden;
  opener.addEventListener('click', () => openPanel(panel.hidden));
  // A touch or click on the screen closes the panel over it, and goes on to the screen.
  element('screen').addEventListener('pointerdown', () => {
    if (!panel.hidden) openPanel(false);
  }, true);

  showStatus();
})();
