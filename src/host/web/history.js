// The practice history in the page: the --history table and the --history-chart chart from drive
// C:'s files as they stand, and the files themselves to download and to load back. The program
// reads Clavimar.ini and, with FOCUS, Questions.csv at its start, and adds to History.csv and
// Questions.csv at each practice's end: a loaded file counts from what the program reads next.
'use strict';

(function () {
  const page = window.clavimarPage;
  const element = (id) => document.getElementById(id);
  const driveFolder = page.driveFolder + '/';
  const fileNames = ['History.csv', 'Questions.csv', 'Clavimar.ini'];
  const panel = element('history-panel');
  const opener = element('history-open');
  const ready = () => typeof Module !== 'undefined' && typeof Module._clavimar_history_table === 'function' && Module.FS;

  function say(text, trouble) {
    const line = element('files-line');
    line.textContent = text;
    line.classList.toggle('trouble', Boolean(trouble));
  }

  // --- The table and the chart ---

  function refresh() {
    if (panel.hidden || !ready()) return;
    // Called straight: while the program waits, ccall's answer would wait for the program's end.
    element('history-table').textContent = Module.UTF8ToString(Module._clavimar_history_table());
    drawChart(JSON.parse(Module.UTF8ToString(Module._clavimar_history_chart())));
  }

  opener.addEventListener('click', () => {
    panel.hidden = !panel.hidden;
    opener.setAttribute('aria-expanded', String(!panel.hidden));
    refresh();
  });
  // Both come while the program is at work: the panel is drawn again once it waits.
  const refreshSoon = () => setTimeout(refresh, 0);
  page.listen('started', refreshSoon);
  // The program keeps drive C: after each change it makes, a practice's end among them.
  page.listen('drive', refreshSoon);

  // The desktop chart's measures and colours (history_chart.cpp), on a canvas of its size.
  const width = 1200, margin = 70, chartTop = 60, chartHeight = 280, staffTop = 600, lineGap = 14;
  const chartBottom = chartTop + chartHeight, bandTop = chartBottom + 4, bandHeight = 10;
  const markLabel = chartBottom + 32, markContext = chartBottom + 48, legendTop = chartBottom + 76, legendRow = 18;
  const dotRadius = 4, signBefore = 20;
  const ink = [0.1, 0.1, 0.1], grid = [0.85, 0.85, 0.85], paper = [1, 1, 1], percent = [0.12, 0.42, 0.75],
    seconds = [0.9, 0.5, 0.1];
  const css = (rgb) => 'rgb(' + rgb.map((part) => Math.round(part * 255)).join(',') + ')';

  function drawChart(figures) {
    const canvas = element('history-chart');
    const c = canvas.getContext('2d');
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.fillStyle = css(paper);
    c.fillRect(0, 0, canvas.width, canvas.height);
    drawSessions(c, figures);
    drawStaff(c, figures);
  }

  function font(c, size, bold) { c.font = (bold ? 'bold ' : '') + size + 'px sans-serif'; }
  function text(c, x, y, words, size, centred, bold) {
    font(c, size, bold);
    c.fillText(words, centred ? x - c.measureText(words).width / 2 : x, y);
  }
  function textWidth(c, words, size, bold) {
    font(c, size, bold);
    return c.measureText(words).width;
  }
  function line(c, x0, y0, x1, y1) {
    c.beginPath();
    c.moveTo(x0, y0);
    c.lineTo(x1, y1);
    c.stroke();
  }
  // A practice's dot: filled, or a ring for a practice that ended early.
  function dot(c, x, y, rgb, ring) {
    c.beginPath();
    c.arc(x, y, dotRadius, 0, 2 * Math.PI);
    c.fillStyle = css(ring ? paper : rgb);
    c.fill();
    c.strokeStyle = css(rgb);
    c.lineWidth = 2;
    c.stroke();
  }

  function drawSessions(c, figures) {
    const left = margin, right = width - margin, top = chartTop, bottom = chartBottom;
    const sessions = figures.sessions;
    c.fillStyle = css(ink);
    text(c, left, 35, 'Practices', 20, false, true);
    let x = left + 130;
    for (const [rgb, words] of [[percent, 'right the first time'], [seconds, 'seconds per question']]) {
      dot(c, x, 30, rgb, false);
      c.fillStyle = css(rgb);
      text(c, x + 10, 35, words, 15);
      x += 30 + textWidth(c, words, 15);
    }
    dot(c, x, 30, ink, true);
    c.fillStyle = css(ink);
    text(c, x + 10, 35, 'ended early, without its report', 15);

    c.lineWidth = 1;
    for (let step = 0; step <= 4; step++) {
      const y = bottom - ((bottom - top) * step) / 4;
      c.strokeStyle = css(grid);
      line(c, left, y, right, y);
      c.fillStyle = css(percent);
      text(c, left - 50, y + 5, step * 25 + '%', 13);
      c.fillStyle = css(seconds);
      text(c, right + 8, y + 5, Math.round((figures.slowest * step) / 4) + 's', 13);
    }
    if (!sessions.length) {
      c.fillStyle = css(ink);
      text(c, (left + right) / 2, (top + bottom) / 2, 'No practice recorded yet', 18, true);
      return;
    }
    const xOf = (t) => left + ((right - left) * (t - figures.from)) / (figures.to - figures.from);
    // A practice stands at its place, apart from its neighbours, rather than at its very time.
    const placeOf = (s) => left + (right - left) * s.at;
    for (const mark of figures.marks) {
      const markX = xOf(mark.time);
      c.strokeStyle = css(grid);
      c.lineWidth = 1;
      line(c, markX, top, markX, bottom);
      c.fillStyle = css(ink);
      text(c, markX, markLabel, mark.label, 13, true);
      text(c, markX, markContext, mark.context, 13, true, true);
    }

    const plot = (rgb, value) => {
      const yOf = (s) => bottom - (bottom - top) * Math.min(Math.max(value(s), 0), 1);
      c.strokeStyle = css(rgb);
      c.lineWidth = 3;
      c.beginPath();
      sessions.forEach((s, i) => (i ? c.lineTo(placeOf(s), yOf(s)) : c.moveTo(placeOf(s), yOf(s))));
      c.stroke();
      for (const s of sessions) dot(c, placeOf(s), yOf(s), rgb, s.endedEarly);
    };
    plot(percent, (s) => (s.asked ? s.rightFirstTime / s.asked : 0));
    plot(seconds, (s) => s.secondsPerNote / figures.slowest);

    // Each practice's range as a stroke of its colour in the band, and the colours named below,
    // with the keys practised in them.
    for (const s of sessions) {
      c.fillStyle = css(s.rangeColour);
      c.fillRect(placeOf(s) - dotRadius, bandTop, 2 * dotRadius, bandHeight);
    }
    let legendX = left, legendY = legendTop;
    c.fillStyle = css(ink);
    text(c, legendX, legendY, 'Ranges:', 13);
    legendX += textWidth(c, 'Ranges:', 13) + 12;
    for (const s of figures.legend) {
      const across = 2 * dotRadius + 6 + textWidth(c, s.name, 13) + 18;
      if (legendX + across > right) {
        legendX = left;
        legendY += legendRow;
      }
      c.fillStyle = css(s.rangeColour);
      c.fillRect(legendX, legendY - bandHeight, 2 * dotRadius, bandHeight);
      c.fillStyle = css(ink);
      text(c, legendX + 2 * dotRadius + 6, legendY, s.name, 13);
      legendX += across;
    }
  }

  // A sharp or a flat centred on (x, y), as the desktop's chart draws them.
  function sign(c, x, y, which) {
    c.strokeStyle = css(ink);
    if (which > 0) {
      const tall = (6 * lineGap) / 5, bars = (2 * lineGap) / 5, slant = lineGap / 8;
      c.lineWidth = 1.3;
      for (const stem of [x - 2.5, x + 2.5]) line(c, stem, y - tall, stem, y + tall);
      c.lineWidth = 3;
      for (const bar of [y - bars, y + bars]) line(c, x - 5, bar + slant, x + 5, bar - slant);
    } else if (which < 0) {
      const flatTall = (8 * lineGap) / 5, bowl = (2 * lineGap) / 5, bowlWidth = 9, stem = x - bowlWidth / 2;
      c.lineWidth = 1.5;
      line(c, stem, y - flatTall, stem, y + bowl);
      c.lineWidth = 2.4;
      c.beginPath();
      c.moveTo(stem, y - bowl / 2);
      c.bezierCurveTo(stem + bowlWidth * 0.7, y - 2.2 * bowl, stem + bowlWidth * 1.4, y - bowl / 4, stem, y + bowl);
      c.stroke();
    }
  }

  function drawStaff(c, figures) {
    const titleY = staffTop - 90;
    const title = 'Notes, by how often each was missed the first time:';
    c.fillStyle = css(ink);
    text(c, margin, titleY, title, 20, false, true);
    // The missed colours from none to always, with the shares of their stops.
    const scaleX = margin + textWidth(c, title, 20, true) + 30, scaleY = titleY - 2, scaleWidth = 240, scaleHeight = 12;
    const ramp = c.createLinearGradient(scaleX, 0, scaleX + scaleWidth, 0);
    figures.scale.forEach((rgb, i) => ramp.addColorStop(i / (figures.scale.length - 1), css(rgb)));
    c.fillStyle = ramp;
    c.fillRect(scaleX, scaleY - scaleHeight, scaleWidth, scaleHeight);
    c.fillStyle = css(ink);
    for (const share of [0, 0.1, 0.3, 0.6, 1]) text(c, scaleX + scaleWidth * share, scaleY + 14, Math.round(share * 100) + '%', 11, true);

    // Middle C sits a step below the treble staff's lowest line and above the bass staff's top.
    const middleC = staffTop + 6 * lineGap;
    const y = (step) => middleC - (step * lineGap) / 2;
    const left = margin, right = width - margin;
    c.strokeStyle = css(ink);
    c.lineWidth = 1.5;
    for (let staffLine = 0; staffLine < 5; staffLine++)
      for (const step of [2 + 2 * staffLine, -2 - 2 * staffLine]) line(c, left, y(step), right, y(step));
    text(c, left, y(12) - 6, 'treble', 12);
    text(c, left, y(-12) + 16, 'bass', 12);
    const notes = figures.notes;
    if (!notes.length) return;
    // The names go below the lowest note asked.
    const namesY = Math.max(y(-10), y(notes[0].step)) + 30;
    const gap = Math.min(60, (right - left - 80) / notes.length);
    let x = left + 60;
    for (const note of notes) {
      const step = note.step;
      // Ledger lines between the note and the staff.
      for (let ledger = step >= 0 ? 12 : -12; step >= 0 ? ledger <= step : ledger >= step; ledger += step >= 0 ? 2 : -2)
        line(c, x - 14, y(ledger), x + 14, y(ledger));
      if (step === 0) line(c, x - 14, y(0), x + 14, y(0));
      sign(c, x - signBefore, y(step), note.sign);
      c.fillStyle = css(note.colour);
      c.beginPath();
      c.ellipse(x, y(step), 1.4 * (lineGap / 2 - 1), lineGap / 2 - 1, 0, 0, 2 * Math.PI);
      c.fill();
      c.fillStyle = css(ink);
      text(c, x, namesY, note.name, 12, true);
      text(c, x, namesY + 16, Math.round((note.missed / note.asked) * 100) + '%', 11, true);
      x += gap;
    }
  }

  // --- The files: downloaded byte for byte, loaded back once the program's readers take them ---

  function download(name) {
    if (!ready()) return say('The program has not started yet.', true);
    let bytes;
    try {
      bytes = Module.FS.readFile(driveFolder + name);
    } catch (error) {
      return say('There is no ' + name + ' yet: ' + (name === 'Clavimar.ini' ? 'the options form writes it.' : 'a practice seen to its report writes it.'), true);
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: name.endsWith('.csv') ? 'text/csv' : 'text/plain' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    say(name + ' downloaded (' + bytes.length + ' bytes).');
  }
  element('download-history').addEventListener('click', () => download('History.csv'));
  element('download-questions').addEventListener('click', () => download('Questions.csv'));
  element('download-settings').addEventListener('click', () => download('Clavimar.ini'));

  // Which of drive C:'s files this is: by its name, as a download gives it ("History (1).csv"
  // too), else by a history file's header line.
  function fileNameOf(name, bytes) {
    const plain = name.replace(/\s*\(\d+\)(?=\.[^.]*$)/, '').toLowerCase();
    const named = fileNames.find((known) => known.toLowerCase() === plain);
    if (named) return named;
    const first = new TextDecoder().decode(bytes.subarray(0, 200)).split(/\r?\n/)[0];
    if (first.startsWith('started,range,')) return 'History.csv';
    if (first.startsWith('started,question,')) return 'Questions.csv';
    return null;
  }

  const whenRead = {
    'History.csv': 'the history here shows it now, and the next practice\'s end adds to it.',
    'Questions.csv': 'the history here shows it now; FOCUS reads it at the program\'s next start, and the next practice\'s end adds to it.',
    'Clavimar.ini': 'the program reads its settings at its next start (Start again); the options form saved before then writes over it.',
  };

  async function load(file) {
    if (!ready()) return say('The program has not started yet: nothing was replaced.', true);
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = fileNameOf(file.name, bytes);
    if (!name) return say(file.name + ' is not History.csv, Questions.csv or Clavimar.ini: nothing was replaced.', true);
    // Checked by the program's own readers before anything is replaced (web_files.cpp).
    const scratch = '/tmp/clavimar-load';
    Module.FS.writeFile(scratch, bytes);
    const trouble = Module.UTF8ToString(Module._clavimar_file_trouble(fileNames.indexOf(name)));
    Module.FS.unlink(scratch);
    if (trouble) return say(file.name + ' was not loaded: ' + trouble + '; nothing was replaced.', true);
    try {
      Module.FS.writeFile(driveFolder + name, bytes);
    } catch (error) {
      return say(name + ' could not be written on drive C: (' + error.message + ').', true);
    }
    page.keepStorage();
    say(name + ' loaded from ' + file.name + ': ' + whenRead[name]);
    refresh();
  }

  const picker = element('load-input');
  element('load-file').addEventListener('click', () => picker.click());
  picker.addEventListener('change', () => {
    const file = picker.files && picker.files[0];
    picker.value = '';
    if (file) load(file).catch((error) => say('The file could not be read: ' + error.message, true));
  });
})();
