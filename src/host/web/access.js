// The keyboard and screen readers: where a key goes (the canvas's keys are the program's, a
// control's are its own), F6 from the PC's screen to the controls and back, and the words on the
// PC's screen as text in the page, with what is new on it and each verdict told as it comes.
'use strict';

(function () {
  const page = window.clavimarPage;
  const element = (id) => document.getElementById(id);
  const canvas = element('canvas');
  const panel = element('controls');
  const bar = element('bar');

  // The key that moves between the PC's screen and the controls: the program has no use for it,
  // and browsers move between a page's parts with it.
  const switchKey = 'F6';

  // --- Where the keys go ---

  // Whether the last control was reached by the pointer (a click, a touch) rather than by keys:
  // the student who clicked a control and types on means the program.
  let byPointer = false;
  window.addEventListener('pointerdown', () => {
    byPointer = true;
    document.body.classList.remove('typing');
  }, true);
  window.addEventListener('keydown', (event) => {
    document.body.classList.add('typing');
    if (event.key === 'Tab' && event.target !== canvas) byPointer = false;
    // Before the program runs and after it ended, page.js hands no keys over: F6 works all the same.
    if (!page.running) page.keyForProgram(event, true);
  }, true);

  const typedInto = (target) => target instanceof Element &&
    target.matches('input:not([type=checkbox]):not([type=button]):not([type=radio]), textarea, [contenteditable]');
  const screenHas = (target) => target === canvas || target === document.body || target === document.documentElement ||
    target === document || target === window || !(target instanceof Element);
  const inControls = (target) => target instanceof Element && bar.contains(target);

  function toControls() {
    page.openControls(true);
    const first = [...panel.querySelectorAll('select, button, input, [tabindex]')].find((control) =>
      !control.disabled && !control.hidden && control.offsetParent !== null && control.tabIndex >= 0);
    (first || element('controls-open')).focus();
    byPointer = false;
  }

  function toScreen() {
    page.openControls(false);
    canvas.focus();
  }
  page.toScreen = toScreen;

  // After a control was used: by the pointer, the keys go back to the program at once; by the
  // keys, the focus stays for the next key, until F6 or Esc.
  page.backToScreen = () => {
    if (byPointer) canvas.focus();
  };

  // Called by the page's key handler (page.js) for each key down and up: true where the program
  // is to have it. A key for a control never reaches the program.
  page.keyForProgram = (event, down) => {
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.key === switchKey && plain) {
      if (down && !event.repeat) {
        if (inControls(event.target)) toScreen();
        else toControls();
      }
      event.preventDefault();
      return false;
    }
    const target = event.target;
    if (screenHas(target)) return true;
    if (typedInto(target)) return false;
    if (event.key === 'Escape' && plain && inControls(target)) {
      if (down) toScreen();
      event.preventDefault();
      return false;
    }
    // A control reached by the pointer keeps no keys but Tab, which starts moving by keys.
    if (byPointer && event.key !== 'Tab' && down) {
      canvas.focus();
      return true;
    }
    return false;
  };

  // --- The screen as text ---

  const screenText = element('screen-text');
  const news = element('screen-news');
  const verdict = element('verdict');
  // A line that differs from one before only in its numbers (the clock, the score) is no news.
  const shape = (line) => line.replace(/[0-9]+/g, '#');
  let lines = [];

  page.sayScreen = (text, graphics) => {
    const now = text.split('\n').filter((line) => line);
    const before = new Set(lines.map(shape));
    lines = now;
    page.screenIsGraphics = Boolean(graphics);
    screenText.replaceChildren(...now.map((line) => {
      const paragraph = document.createElement('p');
      paragraph.textContent = line;
      return paragraph;
    }));
    const fresh = now.filter((line) => !before.has(shape(line)));
    if (fresh.length) news.textContent = fresh.join('\n');
    if (page.showStatus) page.showStatus();
  };
  page.screenLines = () => lines.slice();

  // The same verdict twice is told twice: the region is emptied first.
  let verdicts = 0;
  page.sayVerdict = (words) => {
    verdicts++;
    verdict.textContent = '';
    setTimeout(() => {
      verdict.textContent = words;
    }, 0);
  };
  page.verdictsTold = () => verdicts;
})();
