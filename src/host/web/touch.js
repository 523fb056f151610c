// Touch and pointing on the PC's screen. A tap, or a click of the main button, on the picture
// gives the keys it means there (a menu's line, a message to go on from: the program's host reads
// them from the screen); where it means nothing a click stays the PC's mouse button and a touch
// does nothing. A row of keys gives what the program asks of a keyboard, on touch screens and
// whenever its box in the controls is ticked; in the options form a small field brings up the
// system's number keyboard, whose characters go to the program as keys.
'use strict';

(function () {
  const page = window.clavimarPage;
  const canvas = document.getElementById('canvas');
  const row = document.getElementById('touch-keys');
  const number = document.getElementById('touch-number');
  const hint = document.getElementById('touch-hint');
  const escape = row.querySelector('[data-key="Escape"]');
  const shown = document.getElementById('touch-keys-on');
  const keptName = 'clavimar.touch-keys';

  // --- The kind of screen the program shows (web_host.cpp says it as it changes) ---

  page.screenKind = 'other';
  if (!page.listeners.screen) page.listeners.screen = [];
  page.sayScreenKind = (kind) => {
    page.screenKind = kind;
    page.listeners.screen.forEach((listener) => listener(kind));
  };

  // --- Taps and clicks on the picture ---

  // Pointers whose press meant keys: their lift is not the PC's mouse button either.
  const tapped = new Set();
  // After the strip's own listener (strip.js), before the page's mouse on the canvas.
  window.addEventListener('pointerdown', (event) => {
    if (!page.running || event.target !== canvas || event.defaultPrevented) return;
    if (event.pointerType !== 'touch' && event.button !== 0) return;
    const [x, y] = page.canvasPoint(event);
    if (!Module._clavimar_tap(x, y)) return;
    tapped.add(event.pointerId);
    event.stopPropagation();
    event.preventDefault();
    canvas.focus();
    page.poke();
  }, true);
  const lifted = (event) => {
    if (tapped.delete(event.pointerId)) event.stopPropagation();
  };
  window.addEventListener('pointerup', lifted, true);
  window.addEventListener('pointercancel', lifted, true);

  // --- The row of keys ---

  // A key of the row goes to the program as the page's key handler sends a real one, pressed
  // and let go; the canvas keeps the keyboard.
  function press(name, code) {
    if (!page.running) return;
    page.sendKey(name, code, 0, true);
    page.sendKey(name, code, 0, false);
  }
  // The keyboard goes back where it was: to the number field while the form is typed into, else
  // to the canvas, whatever a tap on a button does with the focus.
  let typingInField = false;
  const keyboardBack = () => (typingInField && !number.hidden ? number : canvas).focus({ preventScroll: true });
  for (const button of row.querySelectorAll('button[data-key]')) {
    button.addEventListener('pointerdown', (event) => {
      typingInField = document.activeElement === number;
      event.preventDefault();
    });
    button.addEventListener('click', () => {
      press(button.dataset.key, button.dataset.code);
      keyboardBack();
    });
  }

  // --- The number keyboard in the options form ---

  // The field keeps one mark that typing goes after and a backspace takes away, so that every
  // character and every backspace is seen, and given once, however the system keyboard types.
  const mark = '\u200b';
  const emptyField = () => {
    number.value = mark;
    number.setSelectionRange(mark.length, mark.length);
  };
  const typeText = (text) => {
    for (const character of text) if (character !== mark) press(character, '');
  };
  number.addEventListener('beforeinput', (event) => {
    if (!event.cancelable) return;  // a composition's text comes in the input event below
    event.preventDefault();
    if (event.inputType.startsWith('insert') && event.inputType !== 'insertLineBreak') typeText(event.data || '');
    else if (event.inputType === 'insertLineBreak') press('Enter', 'Enter');
    else if (event.inputType === 'deleteContentBackward') press('Backspace', 'Backspace');
  });
  number.addEventListener('input', () => {
    const value = number.value;
    if (value === mark) return;
    if (value.length < mark.length) press('Backspace', 'Backspace');
    else typeText(value);
    emptyField();
  });
  // The keys that do more than type in a field end, move or explain it, as on the canvas.
  const formKeys = new Set(['Enter', 'Escape', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home',
    'End', 'Insert', 'Delete', 'F1', 'F2']);
  number.addEventListener('keydown', (event) => {
    if (!formKeys.has(event.key)) return;
    event.preventDefault();
    event.stopPropagation();
    press(event.key, event.code);
  });
  number.addEventListener('focus', emptyField);
  emptyField();

  // --- What the row shows for each screen ---

  const hints = {
    menu: 'Tap a line to choose it',
    form: 'Tap a field, then type its value; Enter keeps, Esc drops',
    message: 'Tap the screen to go on',
    question: 'Play the note; End finishes the practice',
    report: 'Tap the screen to go on',
    other: '',
  };
  function follow(kind) {
    const practising = kind === 'question';
    escape.textContent = practising ? 'End' : 'Esc';
    escape.title = practising ? 'Ends the practice and shows the report (Esc)' : 'Esc';
    hint.textContent = hints[kind] || '';
    // At a question every key but Esc is a wrong try: the row offers End alone, one short line.
    const changed = row.classList.contains('practising') !== practising;
    row.classList.toggle('practising', practising);
    if (changed && !row.hidden && page.placeCanvas) page.placeCanvas();
    const typing = kind === 'form';
    const hadKeyboard = document.activeElement === number || row.contains(document.activeElement);
    number.hidden = !typing;
    if (!typing && hadKeyboard) {
      typingInField = false;
      canvas.focus({ preventScroll: true });
    }
  }
  page.listen('screen', follow);
  follow(page.screenKind);

  // On touch screens, and as the box says once it was ticked or cleared.
  const touchScreen = matchMedia('(any-pointer: coarse)');
  function kept() {
    try { return localStorage.getItem(keptName); } catch (error) { return null; }
  }
  function place() {
    const choice = kept();
    const on = choice === null ? touchScreen.matches : choice === 'on';
    shown.checked = on;
    row.hidden = !on;
    if (page.placeCanvas) page.placeCanvas();
  }
  shown.addEventListener('change', () => {
    try { localStorage.setItem(keptName, shown.checked ? 'on' : 'off'); } catch (error) { /* for this page alone */ }
    place();
    canvas.focus();
  });
  touchScreen.addEventListener('change', place);
  place();
})();
