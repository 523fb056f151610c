// The strip of piano keys below the picture: the mouse and each finger play its keys, and the
// canvas takes the rows it needs (the controls turn it on and off, as F11 does in the window).
// The program draws the strip and plays its notes; this page part hands it the pointers.
'use strict';

(function () {
  const page = window.clavimarPage;
  const canvas = document.getElementById('canvas');

  // What plays the answers, for the strip's row: the synth says it where the page has one.
  if (!page.soundState)
    page.soundState = () => (typeof page.synthState === 'function' ? page.synthState()
      : page.output ? 'answers on ' + page.output.name : 'silent: no MIDI output');
  const soundChanged = () => {
    if (page.running) Module._clavimar_sound_changed();
  };
  page.listen('ports', soundChanged);
  if (page.listeners.sound) page.listen('sound', soundChanged);

  // The canvas for the picture and the strip in a box of this many device pixels, `ratio` of them
  // to a CSS pixel (the keys' least width and the row's text are in CSS pixels); null before the
  // program runs.
  page.fitCanvas = (width, height, ratio) => {
    if (!page.running) return null;
    const across = Module._clavimar_strip_canvas_width(width, height, ratio);
    return across ? [across, Module._clavimar_strip_canvas_height(width, height, ratio)] : null;
  };

  // Pointers the strip holds: while a finger is among them, the page neither scrolls nor zooms.
  const held = new Set();
  // Ahead of the page's own listeners on the canvas: what the strip takes, the PC's mouse does
  // not see.
  const taken = (event) => {
    event.stopPropagation();
    event.preventDefault();
    page.poke();
  };

  window.addEventListener('pointerdown', (event) => {
    if (!page.running || event.target !== canvas) return;
    const [x, y] = page.canvasPoint(event);
    // A finger's slide plays no key until it rests on one; the mouse and a pen glide.
    if (!Module._clavimar_strip_down(event.pointerId, x, y, event.button, event.pointerType === 'touch' ? 1 : 0)) return;
    held.add(event.pointerId);
    // A drag off the canvas still moves from key to key, and the lift still ends the note.
    try {
      canvas.setPointerCapture(event.pointerId);
    } catch (error) {
      // A pointer already gone.
    }
    canvas.focus();
    taken(event);
  }, true);

  window.addEventListener('pointermove', (event) => {
    if (!page.running || event.target !== canvas) return;
    const [x, y] = page.canvasPoint(event);
    const onStrip = Module._clavimar_strip_move(event.pointerId, x, y) !== 0;
    // The pointer shows over the strip, to aim at its keys.
    canvas.style.cursor = onStrip ? 'default' : '';
    if (onStrip) taken(event);
  }, true);

  const lift = (event) => {
    if (!held.delete(event.pointerId) || !page.running) return;
    if (Module._clavimar_strip_up(event.pointerId)) taken(event);
  };
  window.addEventListener('pointerup', lift, true);
  window.addEventListener('pointercancel', lift, true);

  const still = (event) => {
    if (held.size && event.cancelable) event.preventDefault();
  };
  for (const what of ['touchstart', 'touchmove', 'touchend'])
    canvas.addEventListener(what, still, { passive: false });
})();
