// The cursor's blink turned by the page while the program sleeps with nothing else to change on
// its screen: the program hands over the two looks of the blink's part of the canvas and when it
// turns, and hears how many times it turned when it wakes. A blink then costs the tab a timer and
// a few cells' pixels, not a turn of the program.
'use strict';

(function () {
  const page = window.clavimarPage;
  const canvas = document.getElementById('canvas');
  // The page's own context (page.js): the same options give the same one.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  let blink = null;

  // The part at x, y, w x h device pixels; `shown` and `other` point to its RGBA rows in the
  // program's memory, copied here. True when the page turns it.
  page.keepBlinking = (heap, x, y, w, h, shown, other, firstMillis, periodMillis) => {
    page.stopBlinking();
    const look = (pointer) => new ImageData(new Uint8ClampedArray(heap.subarray(pointer, pointer + w * h * 4)), w, h);
    const from = performance.now() + firstMillis;
    blink = { looks: [look(shown), look(other)], turns: 0, timer: null };
    const turn = () => {
      blink.turns++;
      context.putImageData(blink.looks[blink.turns % 2], x, y);
      // Each turn at its time from the first, so that late timers add no drift.
      blink.timer = setTimeout(turn, Math.max(0, from + blink.turns * periodMillis - performance.now()));
    };
    blink.timer = setTimeout(turn, firstMillis);
    return true;
  };

  page.stopBlinking = () => {
    if (!blink) return 0;
    clearTimeout(blink.timer);
    const turns = blink.turns;
    blink = null;
    return turns;
  };
})();
