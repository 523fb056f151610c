// The history in the page: after two practices its table is the desktop's --history for the same
// files and its chart shows both practices; a download of History.csv is the stored file byte
// for byte; a file that is damaged or none of drive C:'s files replaces nothing, and a whole one
// replaces the stored file and shows at once.
'use strict';

const fs = require('fs');
const path = require('path');
const { execFile } = require('child_process');
const t = require('./web_support.js');

const waitFor = async (session, test, arg, what) => {
  try {
    await session.page.waitForFunction(test, { timeout: 5000 }, arg);
  } catch (error) {
    throw new Error(typeof what === 'function' ? await what() : what);
  }
};

// The bytes the browser's storage holds for a file of drive C:, as base64 (null for none).
const storedBytes = (session, name) => session.page.evaluate((name) => new Promise((resolve, reject) => {
  const request = indexedDB.open('/clavimar');
  request.onerror = () => reject(request.error);
  request.onsuccess = () => {
    const get = request.result.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').get('/clavimar/' + name);
    get.onsuccess = () => {
      request.result.close();
      const contents = get.result && get.result.contents;
      resolve(contents ? btoa(String.fromCharCode(...contents)) : null);
    };
    get.onerror = () => reject(get.error);
  };
}), name).then((base64) => (base64 === null ? null : Buffer.from(base64, 'base64')));

async function practiseToTheReport(session, what) {
  await t.pressForScreen(session, 'KeyC');
  await t.answerRight(session, what);
  await t.pressForScreen(session, 'Escape');
}

// The practices History.csv holds in the browser's storage, once it holds `count`.
async function storedPractices(session, count) {
  let lines = [];
  for (let tries = 0; tries < 50; tries++) {
    lines = ((await t.storedFile(session, 'History.csv')) || '').split('\r\n').filter((line) => line && t.historyLine.test(line));
    if (lines.length >= count) break;
    await t.sleep(100);
  }
  t.check(lines.length === count, 'the browser\'s storage holds ' + lines.length + ' practices, not ' + count);
  return lines;
}

const desktopHistory = (drive) => new Promise((resolve, reject) => {
  execFile(process.env.CLAVIMAR, ['--history', '--drive-c=' + drive], { encoding: 'utf8' }, (error, stdout, stderr) =>
    (error ? reject(new Error('--history failed: ' + stderr)) : resolve(stdout)));
});

// Pixels of the chart near a colour of the desktop's chart (0..255 each).
const chartPixels = (session, rgb) => session.page.evaluate((rgb) => {
  const canvas = document.getElementById('history-chart');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let count = 0;
  for (let i = 0; i < data.length; i += 4)
    if (Math.abs(data[i] - rgb[0]) <= 8 && Math.abs(data[i + 1] - rgb[1]) <= 8 && Math.abs(data[i + 2] - rgb[2]) <= 8) count++;
  return count;
}, rgb);
const percentBlue = [31, 107, 191];

async function historyAfterTwoPractices() {
  const session = await t.openPage({ midi: { ports: ['Keystation 49'] } });
  await practiseToTheReport(session, 'the first practice');
  await t.press(session, 'Space');
  await t.waitStartedAgain(session, 2, 'Space at the first report');
  await practiseToTheReport(session, 'the second practice');
  const practices = await storedPractices(session, 2);

  await t.clickControl(session, '#history-open');
  await waitFor(session, () => /The last 2 of 2 practices/.test(document.getElementById('history-table').textContent), null,
    async () => 'the history panel shows: ' + await t.lineOf(session, 'history-table'));
  const drive = path.join(t.work, 'history-drive');
  fs.mkdirSync(drive, { recursive: true });
  for (const name of ['History.csv', 'Questions.csv']) fs.writeFileSync(path.join(drive, name), await t.driveFile(session, name));
  const table = await t.lineOf(session, 'history-table'), desktop = await desktopHistory(drive);
  t.check(table === desktop, 'the page\'s table:\n' + table + '\nis not the desktop\'s --history:\n' + desktop);
  for (const practice of practices)
    t.check(table.includes(practice.slice(0, 16)), 'the table has no row for the practice ' + practice);
  const dots = await chartPixels(session, percentBlue);
  t.check(dots > 100, 'the chart draws no line of the share right the first time (' + dots + ' pixels)');
  t.ok('after two practices the panel\'s table is the desktop\'s --history for the same files, and the chart draws them');

  // A download is the stored file, byte for byte.
  const downloads = path.join(t.work, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  const cdp = await session.context.browser().target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: session.context.id });
  await t.clickControl(session, '#download-history');
  const file = path.join(downloads, 'History.csv');
  for (let tries = 0; tries < 50 && !fs.existsSync(file); tries++) await t.sleep(100);
  t.check(fs.existsSync(file), 'no History.csv was downloaded: ' + fs.readdirSync(downloads).join(', '));
  const stored = await storedBytes(session, 'History.csv');
  t.check(Buffer.compare(fs.readFileSync(file), stored) === 0, 'the downloaded History.csv is not the stored file byte for byte');
  t.ok('the downloaded History.csv is the stored file byte for byte (' + stored.length + ' bytes)');

  await loadsRefused(session, stored);
  await wholeFileLoaded(session);
  t.noPageErrors(session, 'the history panel');
  await t.closePage(session);
}

const historyHead = 'started,range,range_name,asked,right_first_time,longest_streak,seconds,average_seconds\r\n';
const sessionLine = '2026-12-20 10:00:00,0,"C Position",4,3,2,20,5.00\r\n';

async function upload(session, name, contents) {
  const folder = path.join(t.work, 'uploads-' + Math.random().toString(36).slice(2));
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, name), contents);
  await session.page.evaluate(() => { document.getElementById('files-line').textContent = ''; });
  await (await session.page.$('#load-input')).uploadFile(path.join(folder, name));
  await waitFor(session, () => document.getElementById('files-line').textContent !== '', null, 'loading ' + name + ' says nothing');
  return t.lineOf(session, 'files-line');
}

async function loadsRefused(session, stored) {
  const cases = [
    ['History.csv', historyHead + sessionLine + '2026-12-21 10:00:00,0,"C Position",4,three,2,20,5.00\r\n', /History\.csv: line 3 is damaged/],
    ['History (1).csv', sessionLine, /History\.csv: its first line is not the header/],
    ['History.csv', Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13]), /History\.csv: it is no text file/],
    ['Questions.csv', 'started,question,note,note_name,staff,tries,seconds\r\n2026-12-20 10:00:00,1,48,C3,alto,1,2.0\r\n',
      /Questions\.csv: line 2 is damaged/],
    ['Clavimar.ini', '15\r\n1\r\n10\r\n', /Clavimar\.ini: it has 3 of its ten settings/],
    ['notes.txt', 'Practise every day\n', /notes\.txt is not History\.csv, Questions\.csv or Clavimar\.ini/],
  ];
  const questions = await storedBytes(session, 'Questions.csv'), settings = await storedBytes(session, 'Clavimar.ini');
  for (const [name, contents, expected] of cases) {
    const said = await upload(session, name, contents);
    t.check(expected.test(said) && /nothing was replaced/.test(said), 'loading ' + name + ' says: ' + said);
    await t.sleep(200);
    const now = { history: await storedBytes(session, 'History.csv'), questions: await storedBytes(session, 'Questions.csv'),
      settings: await storedBytes(session, 'Clavimar.ini') };
    t.check(now.history && Buffer.compare(now.history, stored) === 0, 'loading ' + name + ' changed the stored History.csv: ' + now.history);
    t.check(now.questions && Buffer.compare(now.questions, questions) === 0, 'loading ' + name + ' changed the stored Questions.csv');
    t.check(String(now.settings) === String(settings), 'loading ' + name + ' changed the stored Clavimar.ini');
  }
  t.ok('a damaged file or one that is none of drive C:\'s gives its line and replaces nothing (' + cases.length + ' files)');
}

async function wholeFileLoaded(session) {
  const history = historyHead + sessionLine + '2026-12-21 10:00:00,0,"C Position",5,5,5,15,3.00\r\n' +
    '2026-12-22 10:00:00,0,"C Position",2,1,1,9,4.50,"ended early"\r\n';
  const said = await upload(session, 'History.csv', history);
  t.check(said.startsWith('History.csv loaded'), 'loading a whole History.csv says: ' + said);
  await waitFor(session, () => /The last 3 of 3 practices/.test(document.getElementById('history-table').textContent), null,
    async () => 'after the load the table shows: ' + await t.lineOf(session, 'history-table'));
  let stored = null;
  for (let tries = 0; tries < 50 && stored !== history; tries++) {
    await t.sleep(100);
    stored = await t.storedFile(session, 'History.csv');
  }
  t.check(stored === history, 'the loaded History.csv is not in the browser\'s storage: ' + JSON.stringify(stored));
  t.ok('a whole History.csv replaces the stored one and the table shows it at once: ' + said);
}

t.runChecks([
  ['the history after two practices, its download and its loads', historyAfterTwoPractices],
]);
