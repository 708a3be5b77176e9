// The page of scripts/web in headless Chromium: every golden case of tests/cases gives the
// native program's bytes (console, pause dialogue, results file, exit status) with the pauses
// answered by clicks; a stop at each pause; the fragment's data and answers; the keyboard; the
// convergence plots; the tables, picture and downloads of a solved run and the case files
// through the importer, against the native tools; and on every page no request to another
// origin and no error on the console.
//
//   scripts/web --test      (builds build/web first)
//   node --test tests/web/  (LOADFLOW_WEB, LOADFLOW_CASES, CHROMIUM override the paths)

import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {mkdtemp, readdir, readFile, rm, writeFile} from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {browserMissing, CASES, launch, native, nativeMissing, openPage, serve, toBase64Url, WEB} from './harness.mjs';

const missing = browserMissing();
let server;
let browser;

before(async () => {
  if (missing)
    return;
  server = await serve();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const mask = (text) => text.replace(/At line \d+ of file/g, 'At line # of file');
const read = (file) => (existsSync(file) ? readFile(file) : null);

async function goldenCases() {
  const names = (await readdir(CASES, {withFileTypes: true}))
                    .filter((e) => e.isDirectory())
                    .map((e) => e.name);
  assert.ok(names.length > 0, `no cases in ${CASES}`);
  return names.sort();
}

// Runs `action` in the page and waits until the run it starts has ended or paused.
async function untilRun(page, action) {
  const before = await page.evaluate(() => Number(document.body.dataset.runs ?? 0));
  await action();
  await page.waitForFunction((n) => Number(document.body.dataset.runs ?? 0) > n, {}, before);
  return page.evaluate(() => document.body.dataset.state);
}

async function open(data, fragmentExtra = '') {
  const {page, faults} = await openPage(browser, server.origin);
  await page.goto(`${server.origin}/#data=${toBase64Url(data)}${fragmentExtra}`);
  await page.waitForFunction(
      () => ['ready', 'paused', 'ended'].includes(document.body.dataset.state));
  return {page, faults};
}

const text = (page, id) => page.$eval(`#${id}`, (e) => e.textContent);
// The exit status of an ended run, as the status line holds it.
const exitStatus = (page) => page.$eval('#status', (e) => e.dataset.exit ?? '');
// The messages pane as the program wrote it: without the answers echoed in it.
const messages = (page) => page.$eval(
    '#stderr',
    (e) => [...e.childNodes].filter((n) => !n.classList?.contains('echo'))
               .map((n) => n.textContent)
               .join(''));

// The results file as a download: the link clicked, the file Chromium saved.
async function download(page) {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'loadflow-web-'));
  try {
    const cdp = await page.createCDPSession();
    await cdp.send(
        'Browser.setDownloadBehavior',
        {behavior: 'allow', downloadPath: folder, eventsEnabled: true});
    const done = new Promise((resolve, reject) => {
      cdp.on('Browser.downloadProgress', (e) => {
        if (e.state === 'completed')
          resolve();
        if (e.state === 'canceled')
          reject(new Error('download canceled'));
      });
    });
    await page.click('#results');
    await done;
    const files = await readdir(folder);
    assert.deepEqual(files, ['dbarnode.res']);
    return await readFile(path.join(folder, 'dbarnode.res'));
  } finally {
    await rm(folder, {recursive: true, force: true});
  }
}

// Answers the pauses as an operator would: "go" by its button, anything else typed.
async function answer(page, line) {
  if (line === 'go')
    return untilRun(page, () => page.click('#go'));
  return untilRun(page, async () => {
    await page.$eval('#answer', (e) => (e.value = ''));
    await page.type('#answer', line);
    await page.keyboard.press('Enter');
  });
}

test('every golden case gives the native program\'s bytes', {skip: missing ?? false}, async (t) => {
  for (const name of await goldenCases()) {
    await t.test(name, async (t) => {
      const folder = path.join(CASES, name);
      const data = await read(path.join(folder, 'ddidaMOX.dat'));
      if (!data) {
        t.skip('a case without a data file: the page always holds one');
        return;
      }
      const stdin = (await read(path.join(folder, 'stdin')))?.toString() ?? '';
      const {page, faults} = await open(data);
      let state = await untilRun(page, () => page.click('#run'));
      for (const line of stdin.split('\n').slice(0, -1)) {
        if (state !== 'paused')
          break;
        state = await answer(page, line);
      }
      // Input that ends at a pause stops the run there, as "stop" does: status 0.
      const status = state === 'paused' ? '0' : await exitStatus(page);
      assert.equal(status, (await readFile(path.join(folder, 'expected.status'), 'utf8')).trim());
      assert.equal(
          await text(page, 'console'),
          (await readFile(path.join(folder, 'expected.stdout'))).toString());
      assert.equal(
          mask(await messages(page)),
          mask((await readFile(path.join(folder, 'expected.stderr'))).toString()));
      const res = await read(path.join(folder, 'expected.res'));
      if (res)
        assert.ok((await download(page)).equals(res), 'dbarnode.res differs');
      assert.deepEqual(faults, []);
      await page.close();
    });
  }
});

test(
    'a stop at each pause ends the run there with status 0 and writes nothing more',
    {skip: missing ?? false}, async () => {
      const data = await readFile(path.join(CASES, 'three-bus', 'ddidaMOX.dat'));
      const {page, faults} = await open(data);
      for (let k = 1; k <= 4; k++) {
        let state = await untilRun(page, () => page.click('#run'));
        for (let i = 1; i < k; i++)
          state = await answer(page, 'go');
        assert.equal(state, 'paused');
        const pausedConsole = await text(page, 'console');
        const pausedStderr = await messages(page);
        const pausedResults = await page.$eval('#results', (e) => e.href);
        assert.match(await text(page, 'pause-text'), new RegExp(`^Pause ${k} of 4\\.`));
        assert.equal(await text(page, 'status'), `Waiting at pause ${k} of 4 for an answer.`);
        assert.equal(await untilRun(page, () => page.click('#stop')), 'ended');
        assert.equal(await exitStatus(page), '0');
        assert.equal(await text(page, 'status'), `Stopped at pause ${k} (exit status 0).`);
        assert.equal(await text(page, 'console'), pausedConsole);
        assert.equal(await messages(page), pausedStderr);
        // The answers as typed, each after its prompt, the stop last.
        assert.deepEqual(
            await page.$$eval('#stderr .echo', (e) => e.map((x) => x.textContent)),
            [...Array(k - 1).fill('go\n'), 'stop\n']);
        assert.ok((await text(page, 'stderr')).endsWith('Other input will terminate the job.\nstop\n'));
        assert.ok(pausedStderr.endsWith(
            'PAUSE\nTo resume execution, type go.  Other input will terminate the job.\n'));
        assert.equal((pausedStderr.match(/^RESUMED$/gm) ?? []).length, k - 1);
        assert.notEqual(
            await page.$eval('#results', (e) => e.href), pausedResults, 'a new results file');
      }
      assert.deepEqual(faults, []);
      await page.close();
    });

test(
    'the fragment opens the data file and runs it with its answers', {skip: missing ?? false},
    async () => {
      const folder = path.join(CASES, 'three-bus');
      const data = await readFile(path.join(folder, 'ddidaMOX.dat'));
      const {page, faults} = await open(data, '&answers=go,go,go,go');
      await page.waitForFunction(() => document.body.dataset.state === 'ended');
      assert.equal(await page.$eval('#data', (e) => e.value), data.toString());
      assert.equal(await exitStatus(page), '0');
      assert.equal(
          await text(page, 'console'),
          (await readFile(path.join(folder, 'expected.stdout'))).toString());
      // An answer short of the pauses leaves the run waiting at the next one.
      await page.goto(`${server.origin}/#data=${toBase64Url(data)}&answers=go`);
      await page.waitForFunction(() => document.body.dataset.state === 'paused');
      assert.match(await text(page, 'pause-text'), /^Pause 2 of 4\./);
      // The page keeps the fragment in step with the editor: an edit changes the address.
      // The link stays as it came, answers and all, until the data change.
      assert.equal(
          await page.evaluate(() => location.hash), `#data=${toBase64Url(data)}&answers=go`);
      await page.type('#data', '\n');
      const hash = await page.evaluate(() => location.hash);
      assert.equal(
          Buffer.from(hash.replace(/^#data=/, ''), 'base64url').toString(), data.toString() + '\n');
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'ready');
      assert.deepEqual(faults, []);
      await page.close();
    });

test(
    'the keyboard alone runs the three-bus example through its pauses', {skip: missing ?? false},
    async () => {
      const folder = path.join(CASES, 'three-bus');
      const {page, faults} = await openPage(browser, server.origin);
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => document.getElementById('data').value.length > 0);
      // The page opens on the bundled example, the same file as the golden case's.
      assert.equal(
          await page.$eval('#data', (e) => e.value),
          (await readFile(path.join(folder, 'ddidaMOX.dat'))).toString());
      await page.focus('#data');
      let state = await untilRun(page, async () => {
        await page.keyboard.down('Control');
        await page.keyboard.press('Enter');
        await page.keyboard.up('Control');
      });
      while (state === 'paused') {
        assert.equal(await page.evaluate(() => document.activeElement.id), 'answer');
        state = await untilRun(
            page, () => page.keyboard.press('Enter'));  // the answer field holds "go"
      }
      assert.equal(await exitStatus(page), '0');
      assert.equal(
          await text(page, 'console'),
          (await readFile(path.join(folder, 'expected.stdout'))).toString());
      assert.deepEqual(faults, []);
      await page.close();
    });

test(
    'a run that reaches the voltages draws one point per sweep, the tolerance, and the chosen bus',
    {skip: missing ?? false}, async () => {
      const data = await readFile(path.join(CASES, 'three-bus', 'ddidaMOX.dat'));
      const {page, faults} = await open(data, '&answers=go,go');
      await page.waitForFunction(() => document.body.dataset.state === 'paused');
      const sweeps =
          Number(/Los Voltajes en la iteracion k=\s*(\d+)/.exec(await text(page, 'console'))[1]);
      assert.equal(sweeps, 12);
      assert.equal(await page.$eval('#convergence', (e) => e.hidden), false);
      assert.equal(await page.$$eval('#measure-plot circle.sweep', (c) => c.length), sweeps);
      assert.equal(await page.$$eval('#measure-plot line.tolerance', (l) => l.length), 1);
      assert.match(
          await page.$eval('#measure-plot', (e) => e.getAttribute('aria-labelledby')), /title/);
      assert.equal(await page.$$eval('#voltage-plot circle.sweep', (c) => c.length), sweeps);
      // The bus is chosen with its label, from the keyboard; the second plot changes with it.
      assert.equal(await page.$eval('label[for="bus"]', (e) => e.textContent), 'Voltage of bus');
      const shape = () =>
          page.$eval('#voltage-plot polyline.trace', (e) => e.getAttribute('points'));
      const first = await shape();
      const chosen = await page.$eval('#bus', (e) => e.value);
      await page.focus('#bus');
      await page.keyboard.press(chosen === '1' ? 'ArrowDown' : 'ArrowUp');
      assert.notEqual(await page.$eval('#bus', (e) => e.value), chosen);
      assert.notEqual(await shape(), first);
      // The answers that follow keep the plots and the chosen bus.
      const bus = await page.$eval('#bus', (e) => e.value);
      await untilRun(page, () => page.click('#go'));
      assert.equal(await page.$eval('#bus', (e) => e.value), bus);
      assert.equal(await page.$$eval('#measure-plot circle.sweep', (c) => c.length), sweeps);
      // A run that stops before the iteration has no plot.
      await untilRun(page, () => page.click('#run'));
      assert.equal(await page.$eval('#convergence', (e) => e.hidden), true);
      assert.deepEqual(faults, []);
      await page.close();
    });

// What a pane shows of the last run: empty panes and no results link when nothing is on show.
const onShow = (page) => page.evaluate(() => ({
  console: document.getElementById('console').textContent,
  stderr: document.getElementById('stderr').textContent,
  results: document.getElementById('results').hasAttribute('href'),
  pause: !document.getElementById('pause').hidden,
  convergence: !document.getElementById('convergence').hidden,
  solution: !document.getElementById('solution').hidden,
  quality: !document.getElementById('quality').hidden,
  status: document.getElementById('status').textContent,
}));
const NOTHING = {
  console: '',
  stderr: '',
  results: false,
  pause: false,
  convergence: false,
  solution: false,
  quality: false,
};

test(
    'new data clear every result of the previous run, at its end or at a pause',
    {skip: missing ?? false}, async (t) => {
      const data = await readFile(path.join(CASES, 'three-bus', 'ddidaMOX.dat'));
      const feeder = await readFile(path.join(CASES, 'feeder15', 'ddidaMOX.dat'));
      const {page, faults} = await openPage(browser, server.origin);
      // how the data change, the status after it
      const changes = [
        ['an edit', () => page.type('#data', ' '), 'Ready to run.'],
        ['an example', () => page.select('#example', 'feeder15'), 'Ready to run.'],
        [
          'a link', () => page.evaluate((h) => (location.hash = h), `#data=${toBase64Url(feeder)}`),
          'Ready to run.'
        ],
      ];
      for (const [how, change, status] of changes) {
        for (const answers of ['go,go,go,go', 'go']) {
          await t.test(`${how} after the answers ${answers}`, async () => {
            await page.goto(`${server.origin}/#data=${toBase64Url(data)}&answers=${answers}`);
            await page.waitForFunction(
                (a) => document.body.dataset.state === (a === 'go' ? 'paused' : 'ended') &&
                    (a === 'go' || document.body.dataset.picture === 'drawn'),
                {}, answers);
            const before = await onShow(page);
            assert.equal(before.results || before.pause, true);
            await change();
            await page.waitForFunction(() => document.body.dataset.state === 'ready');
            assert.deepEqual(await onShow(page), {...NOTHING, status});
          });
        }
      }
      assert.deepEqual(faults, []);
      await page.close();
    });

test('a run that new data supersede writes nothing', {skip: missing ?? false}, async () => {
  const data = await readFile(path.join(CASES, 'three-bus', 'ddidaMOX.dat'));
  const {page, faults} = await open(data);
  // The edit comes while the run is under way: the run's end is dropped.
  await page.evaluate(() => {
    document.getElementById('run').click();
    const editor = document.getElementById('data');
    editor.value += '\n';
    editor.dispatchEvent(new Event('input'));
  });
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.deepEqual(await onShow(page), {...NOTHING, status: 'Ready to run.'});
  assert.equal(await page.evaluate(() => document.body.dataset.runs), undefined);
  // Two runs at once: only the newer writes, and its pause is the first.
  await untilRun(page, () => page.evaluate(() => {
    document.getElementById('run').click();
    document.getElementById('run').click();
  }));
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await page.evaluate(() => document.body.dataset.runs), '1');
  assert.equal(await text(page, 'status'), 'Waiting at pause 1 of 4 for an answer.');
  assert.deepEqual(faults, []);
  await page.close();
});

test('a link whose data cannot be read keeps its address', {skip: missing ?? false}, async () => {
  const {page, faults} = await openPage(browser, server.origin);
  await page.goto(`${server.origin}/#data=not*base64url`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await page.evaluate(() => location.hash), '#data=not*base64url');
  assert.equal(await page.$eval('#data', (e) => e.value), '');
  assert.match(await text(page, 'status'), /cannot be read \(base64url expected\)/);
  assert.deepEqual(faults, []);
  await page.close();
});

test('Run is on the first screen, above the editor\'s end', {skip: missing ?? false}, async (t) => {
  for (const [width, height] of [[1280, 720], [1366, 768], [390, 844], [1920, 1080]]) {
    await t.test(`${width}x${height}`, async () => {
      const {page, faults} = await openPage(browser, server.origin, {width, height});
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => document.getElementById('data').value.length > 0);
      const box = (id) => page.$eval(`#${id}`, (e) => e.getBoundingClientRect().toJSON());
      const run = await box('run');
      assert.ok(run.bottom <= height, `Run ends at y = ${run.bottom}`);
      assert.ok((await box('data')).top < height, 'the editor starts on the first screen');
      assert.deepEqual(faults, []);
      await page.close();
    });
  }
});

test('the examples menu holds each network once, in groups in words', {skip: missing ?? false}, async () => {
  const {page, faults} = await openPage(browser, server.origin);
  await page.goto(`${server.origin}/`);
  await page.waitForFunction(() => document.body.dataset.state === 'ready');
  const titles = await page.$$eval('#example option', (o) => o.map((e) => e.textContent));
  assert.equal(new Set(titles).size, titles.length, titles.join(', '));
  assert.ok(titles.includes('three-bus') && titles.includes('15-bus feeder'));
  assert.ok(!titles.includes('feeder15'));
  assert.ok(titles.every((t) => !/-/.test(t) || /^(—|three-bus|five-bus|15-bus)/.test(t)), titles.join(', '));
  const groups = await page.$$eval('#example optgroup', (o) => o.map((e) => e.label));
  assert.ok(!groups.includes('golden cases'), groups.join(', '));
  assert.deepEqual(faults, []);
  await page.close();
});

// What the companions need beyond the page: the native tools to compare with.
const noNative = missing ?? nativeMissing();
const ROOT = path.resolve(CASES, '../..');
const examplePath = (...parts) => path.join(ROOT, 'examples', ...parts);

// The native whole run of a data file and the native exports of its dbarnode.res (with the case
// file, when given, as --case), the JSON with --reference as the page asks for it.
async function nativeExports(data, caseFile = null) {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'loadflow-native-'));
  try {
    await writeFile(path.join(folder, 'ddidaMOX.dat'), data);
    const args = [];
    if (caseFile) {
      await writeFile(path.join(folder, caseFile.name), caseFile.bytes);
      args.push('--case', caseFile.name);
    }
    assert.equal(native('loadflow', [], {cwd: folder, input: 'go\ngo\ngo\ngo\n'}).status, 0);
    const out = {};
    for (const format of ['json', 'buses.csv', 'lines.csv']) {
      // The page asks the JSON for Newton's answer of the data file beside the report, and
      // the tables for its tolerance.
      const reference = format === 'json' ? ['--reference'] : ['--data', 'ddidaMOX.dat'];
      const run =
          native('loadflow-export', ['--format', format, ...reference, ...args], {cwd: folder});
      assert.equal(run.status, 0, run.stderr.toString());
      out[format] = run.stdout;
    }
    return out;
  } finally {
    await rm(folder, {recursive: true, force: true});
  }
}

// Waits until the page's step `name` (a counter on the body: runs, imports, exports,
// pictures) has ended once more after `action`.
async function until(page, name, action) {
  const before = await page.evaluate((n) => Number(document.body.dataset[n] ?? 0), name);
  await action();
  await page.waitForFunction(
      (n, b) => Number(document.body.dataset[n] ?? 0) > b, {timeout: 20000}, name, before);
}

// The bytes a download link holds.
const linkBytes = async (page, id) => Buffer.from(await page.$eval(`#${id}`, async (a) => {
  return [...new Uint8Array(await (await fetch(a.href)).arrayBuffer())];
}));

// The page's solution against the native exports: one table row per bus and line, one
// Graphviz node per bus in the picture, and the downloads' bytes.
async function checkSolution(page, expected) {
  const rows = (csv) => csv.toString().trimEnd().split('\n').length - 1;
  const buses = rows(expected['buses.csv']);
  assert.equal(await page.$eval('#solution', (e) => e.hidden), false);
  assert.equal(await page.$$eval('#buses-table tbody tr', (r) => r.length), buses);
  assert.equal(
      await page.$$eval('#lines-table tbody tr', (r) => r.length), rows(expected['lines.csv']));
  assert.equal(await page.$$eval('#picture svg g.node', (g) => g.length), buses);
  assert.ok((await linkBytes(page, 'download-json')).equals(expected.json), 'JSON differs');
  assert.ok((await linkBytes(page, 'download-buses')).equals(expected['buses.csv']));
  assert.ok((await linkBytes(page, 'download-lines')).equals(expected['lines.csv']));
  const svg = (await linkBytes(page, 'download-svg')).toString();
  assert.equal((svg.match(/<g id="node\d+" class="node">/g) ?? []).length, buses);
  // The headings in words, the CSV's names as their titles; a column empty in every row left out.
  for (const [id, csv] of [['buses-table', 'buses.csv'], ['lines-table', 'lines.csv']]) {
    const [header, ...rows] = expected[csv].toString().trimEnd().split('\r\n').map((l) => l.split(','));
    const filled = header.filter((_, i) => rows.some((r) => r[i] !== ''));
    const headings = await page.$$eval(`#${id} thead th`, (t) => t.map((e) => [e.title, e.textContent]));
    assert.deepEqual(headings.map(([name]) => name), filled);
    for (const [name, words] of headings)
      assert.ok(!words.includes('_') && (!/_(pu|mw|mvar|deg)$/.test(name) || / \((pu|MW|Mvar|deg)\)$/.test(words)),
                `${name}: ${words}`);
  }
}

test(
    'after a run that reaches the voltages, the tables, the picture and the downloads',
    {skip: noNative ?? false}, async (t) => {
      for (const [name, file] of [
               ['three-bus', examplePath('three-bus', 'ddidaMOX.dat')],
               ['feeder15', examplePath('feeder15', 'ddidaMOX.dat')],
      ]) {
        await t.test(name, async () => {
          const data = await readFile(file);
          const {page, faults} = await openPage(browser, server.origin);
          await until(page, 'pictures', async () => {
            await page.goto(`${server.origin}/#data=${toBase64Url(data)}&answers=go,go,go,go`);
          });
          await checkSolution(page, await nativeExports(data));
          // A run stopped before the voltages shows none.
          await until(page, 'exports', async () => {
            await untilRun(page, () => page.click('#run'));
            await answer(page, 'go');
            await answer(page, 'go');
          });
          assert.equal(await page.$eval('#solution', (e) => e.hidden), true);
          assert.deepEqual(faults, []);
          await page.close();
        });
      }
    });

test(
    'the five-bus case file goes through the importer, and its run names the case\'s buses',
    {skip: noNative ?? false}, async () => {
      const caseFile = {
        name: 'five-bus.m',
        bytes: await readFile(examplePath('five-bus', 'five-bus.m'))
      };
      const expected = native('loadflow-import', [caseFile.name], {cwd: examplePath('five-bus')});
      assert.equal(expected.status, 0);
      const {page, faults} = await openPage(browser, server.origin);
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => document.body.dataset.state === 'ready');
      await until(page, 'imports', () => page.select('#example', 'five-bus'));
      assert.equal(await text(page, 'import-status'), '0');
      assert.equal(await text(page, 'import-log'), expected.stderr.toString());
      assert.equal(await page.$eval('#data', (e) => e.value), expected.stdout.toString());
      let state;
      await until(page, 'pictures', async () => {
        state = await untilRun(page, () => page.click('#run'));
        while (state === 'paused')
          state = await answer(page, 'go');
      });
      assert.equal(await exitStatus(page), '0');
      await checkSolution(page, await nativeExports(expected.stdout, caseFile));
      assert.deepEqual(faults, []);
      await page.close();
    });

test(
    'the picker and a drop take a data file or a case file; a refusal shows with its status',
    {skip: noNative ?? false}, async (t) => {
      const threeBus = await readFile(path.join(ROOT, 'tests/import/cases/three-bus.m'));
      const tap = threeBus.toString().replace(/(\t2\t3\t[^\n]*?\t250\t250\t250\t)0\t/, '$10.95\t');
      assert.notEqual(tap, threeBus.toString());
      const folder = await mkdtemp(path.join(os.tmpdir(), 'loadflow-files-'));
      t.after(() => rm(folder, {recursive: true, force: true}));
      const files = [
        // name, bytes, how it reaches the page, the importer's options
        ['three-bus.m', threeBus, 'picker'],
        ['three-bus.m', threeBus, 'picker', ['--flat', '--tol', '1e-5']],
        ['tap.m', Buffer.from(tap), 'picker'],
        ['broken.m', Buffer.from('function mpc = broken\nmpc.bus = [\n1 3 0 0;\n'), 'drop'],
        ['net.dat', await readFile(examplePath('feeder15', 'ddidaMOX.dat')), 'drop'],
      ];
      const {page, faults} = await openPage(browser, server.origin);
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => document.body.dataset.state === 'ready');
      for (const [name, bytes, how, args = []] of files) {
        await t.test(`${[name, ...args].join(' ')} by the ${how}`, async () => {
          await writeFile(path.join(folder, name), bytes);
          // The options as a user sets them: the box ticked or not, the tolerance typed.
          await page.$eval('details.import-options', (e) => (e.open = true));
          if ((await page.$eval('#flat', (e) => e.checked)) !== args.includes('--flat'))
            await page.click('#flat');
          await page.$eval('#tol', (e) => (e.value = ''));
          if (args.includes('--tol'))
            await page.type('#tol', args[args.indexOf('--tol') + 1]);
          const before = await page.$eval('#data', (e) => e.value);
          const open = async () => {
            if (how === 'picker')
              return (await page.$('#file')).uploadFile(path.join(folder, name));
            await page.$eval('section.data', (section, name, bytes) => {
              const transfer = new DataTransfer();
              transfer.items.add(new File([Uint8Array.from(bytes)], name));
              for (const type of ['dragover', 'drop'])
                section.dispatchEvent(
                    new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
            }, name, [...bytes]);
          };
          if (!name.endsWith('.m')) {
            await open();
            await page.waitForFunction(
                (v) => document.getElementById('data').value !== v, {}, before);
            assert.equal(await page.$eval('#data', (e) => e.value), bytes.toString());
            assert.equal(await page.$eval('#import', (e) => e.hidden), true);
            return;
          }
          await until(page, 'imports', open);
          const expected = native('loadflow-import', [name, ...args], {cwd: folder});
          assert.equal(await text(page, 'import-name'), [name, ...args].join(' '));
          assert.equal(await text(page, 'import-status'), String(expected.status));
          assert.equal(await text(page, 'import-log'), expected.stderr.toString());
          assert.equal(
              await page.$eval('#data', (e) => e.value),
              expected.status === 0 ? expected.stdout.toString() : before);
        });
      }
      assert.deepEqual(faults, []);
      await page.close();
    });

test(
    'what the tools say of a case shows beside its solution', {skip: noNative ?? false}, async (t) => {
      // Bus 2's generators may give 1 Mvar either way; the flows ask for more.
      const caseFile = {
        name: 'qmax.m',
        bytes: Buffer.from((await readFile(path.join(ROOT, 'tests/import/cases/three-bus.m')))
                               .toString()
                               .replace('2\t40\t30\t300\t-300', '2\t40\t30\t1\t-1'))
      };
      const folder = await mkdtemp(path.join(os.tmpdir(), 'loadflow-said-'));
      t.after(() => rm(folder, {recursive: true, force: true}));
      await writeFile(path.join(folder, caseFile.name), caseFile.bytes);
      const imported = native('loadflow-import', [caseFile.name], {cwd: folder});
      assert.equal(imported.status, 0);
      await writeFile(path.join(folder, 'ddidaMOX.dat'), imported.stdout);
      assert.equal(native('loadflow', [], {cwd: folder, input: 'go\ngo\ngo\ngo\n'}).status, 0);
      const exported = native(
          'loadflow-export', ['--format', 'json', '--reference', '--case', caseFile.name], {cwd: folder});
      assert.match(exported.stderr.toString(), /bus 2 .*reactive limits are not enforced/);
      const {page, faults} = await openPage(browser, server.origin);
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => document.body.dataset.state === 'ready');
      await until(page, 'imports', async () => (await page.$('#file')).uploadFile(path.join(folder, caseFile.name)));
      await until(page, 'pictures', async () => {
        let state = await untilRun(page, () => page.click('#run'));
        while (state === 'paused')
          state = await answer(page, 'go');
      });
      assert.equal(
          await text(page, 'tool-messages'),
          `loadflow-import ${caseFile.name}\n${imported.stderr}\n${exported.stderr}`);
      assert.equal(await page.$eval('#tool-messages-box', (e) => e.hidden), false);
      assert.deepEqual(faults, []);
      await page.close();
    });

test('the tables fit at 1366 px; narrower, the first column stays while the rest scroll',
    {skip: missing ?? false}, async (t) => {
  const data = await readFile(examplePath('three-bus', 'ddidaMOX.dat'));
  for (const [width, fits] of [[1366, true], [1920, true], [390, false]]) {
    await t.test(`${width} px`, async () => {
      const {page, faults} = await openPage(browser, server.origin, {width, height: 900});
      await until(page, 'exports', () => page.goto(`${server.origin}/#data=${toBase64Url(data)}&answers=go,go,go,go`));
      for (const id of ['buses-table', 'lines-table']) {
        const box = await page.$eval(`#${id}`, (e) => ({
          table: e.scrollWidth,
          box: e.parentElement.clientWidth,
          scrolls: getComputedStyle(e.parentElement).overflowX,
          sticky: getComputedStyle(e.querySelector('tbody th')).position,
        }));
        if (fits)
          assert.ok(box.table <= box.box, `${id}: ${box.table} px in ${box.box} px`);
        assert.equal(box.scrolls, 'auto');
        assert.equal(box.sticky, 'sticky');
      }
      assert.deepEqual(faults, []);
      await page.close();
    });
  }
});

// axe-core's checks on the page as it stands: the violations, each with the nodes it found.
const AXE = path.join(path.dirname(new URL(import.meta.url).pathname), 'node_modules/axe-core/axe.min.js');
async function violations(page) {
  await page.addScriptTag({content: await readFile(AXE, 'utf8')});
  return page.evaluate(async () => {
    const result = await axe.run(document);
    if (result.passes.length === 0)
      return ['axe-core checked nothing'];
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

test('axe-core finds no violation as the page opens, at a pause and with a solution',
     {skip: missing ?? false}, async (t) => {
  const data = toBase64Url(await readFile(path.join(CASES, 'three-bus', 'ddidaMOX.dat')));
  for (const dark of [false, true]) {
    for (const [what, hash, until] of [
           ['as it opens', '', () => document.body.dataset.state === 'ready'],
           ['at a pause', `#data=${data}&answers=go,go`, () => document.body.dataset.state === 'paused'],
           ['with a solution', `#data=${data}&answers=go,go,go,go`,
            () => document.body.dataset.picture === 'drawn'],
    ]) {
      await t.test(`${what}${dark ? ', dark' : ''}`, async () => {
        const {page, faults} = await openPage(browser, server.origin);
        if (dark)
          await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
        await page.goto(`${server.origin}/${hash}`);
        await page.waitForFunction(until);
        assert.deepEqual(await violations(page), []);
        assert.deepEqual(faults, []);
        await page.close();
      });
    }
  }
});

test('the run prints as a lab report, without the controls', {skip: missing ?? false}, async () => {
  const data = await readFile(path.join(CASES, 'three-bus', 'ddidaMOX.dat'));
  // A4's width at 96 px per inch, less the margins.
  const {page, faults} = await openPage(browser, server.origin, {width: 700, height: 1000});
  await page.goto(`${server.origin}/#data=${toBase64Url(data)}&answers=go,go,go,go`);
  await page.waitForFunction(() => document.body.dataset.picture === 'drawn');
  await page.emulateMediaType('print');
  const printed = await page.evaluate(() => {
    const shown = (e) => e.getClientRects().length > 0;
    const top = (selector) => document.querySelector(selector).getBoundingClientRect().top;
    return {
      controls: [...document.querySelectorAll('button, select, input, textarea, details')]
                    .filter(shown)
                    .map((e) => e.id || e.tagName),
      data: document.getElementById('print-data').textContent,
      order: ['#print-data', '#console', '#residual', '#picture', '#buses-table', '#lines-table'].map(top),
      tables: [...document.querySelectorAll('table')].filter(shown).map((t) => t.scrollWidth <= t.parentElement.clientWidth),
    };
  });
  assert.deepEqual(printed.controls, []);
  assert.equal(printed.data, data.toString());
  assert.deepEqual(printed.order, [...printed.order].sort((a, b) => a - b), 'in the order of a lab report');
  assert.deepEqual(printed.tables, printed.tables.map(() => true), 'every column on the page');
  assert.ok(printed.tables.length >= 4, 'the residual, Newton\'s answer and the two tables');
  const pdf = await page.pdf({format: 'A4'});
  assert.equal(Buffer.from(pdf.subarray(0, 5)).toString(), '%PDF-');
  assert.deepEqual(faults, []);
  await page.close();
});

test(
    'the one-file page works from file://: the three-bus example, a case file by the picker',
    {skip: (noNative ?? false) || (!existsSync(path.join(WEB, 'loadflow.html')) &&
                                   'no build/web/loadflow.html (scripts/web --single)')},
    async () => {
      const {page, faults} = await openPage(browser, 'file://');
      await page.goto(pathToFileURL(path.join(WEB, 'loadflow.html')).href);
      await page.waitForFunction(() => document.body.dataset.state === 'ready');
      const data = await readFile(examplePath('three-bus', 'ddidaMOX.dat'));
      assert.equal(await page.$eval('#data', (e) => e.value), data.toString());
      await until(page, 'pictures', async () => {
        let state = await untilRun(page, () => page.click('#run'));
        while (state === 'paused')
          state = await answer(page, 'go');
      });
      const expected = path.join(CASES, 'three-bus');
      assert.equal(await text(page, 'console'), (await readFile(path.join(expected, 'expected.stdout'))).toString());
      assert.ok((await linkBytes(page, 'results')).equals(await readFile(path.join(expected, 'expected.res'))));
      await checkSolution(page, await nativeExports(data));

      const caseFile = {name: 'five-bus.m', bytes: await readFile(examplePath('five-bus', 'five-bus.m'))};
      const imported = native('loadflow-import', [caseFile.name], {cwd: examplePath('five-bus')});
      await until(page, 'imports', async () => (await page.$('#file')).uploadFile(examplePath('five-bus', 'five-bus.m')));
      assert.equal(await text(page, 'import-log'), imported.stderr.toString());
      assert.equal(await page.$eval('#data', (e) => e.value), imported.stdout.toString());
      await until(page, 'pictures', async () => {
        let state = await untilRun(page, () => page.click('#run'));
        while (state === 'paused')
          state = await answer(page, 'go');
      });
      await checkSolution(page, await nativeExports(imported.stdout, caseFile));
      assert.deepEqual(faults, []);
      await page.close();
    });

test('the server is asked for the page\'s own files only', {skip: missing ?? false}, async () => {
  const files = new Set(server.requests);
  for (const file of files)
    assert.match(
        file,
        /^\/(index\.html|style\.css|(answer_check|answer_view|app|assets|base64url|convergence|csv|element|examples|import|link|loadflow|meanings|quality|run|solution|state|sweep_terms|sweep_terms_view|tables|tools|wasi)\.js|examples\.json|loadflow(-import|-export)?\.wasm|graphviz\/index\.js)?$/);
});

// The values the panel shows for step (sweep, bus): [key, text] per row of its two tables.
const shownTerms = (page) => page.$$eval(
    '#sweep-terms tr[data-key]', (rows) => rows.map((r) => [r.dataset.key, r.lastChild.textContent]));

test(
    'every term of a sweep: the hand-worked figures, the address\'s step, the keyboard, the CSV',
    {skip: missing ?? false}, async () => {
      const {busSteps, complex7, measureSteps, runTerms, sig7, termsCsv} =
          await import('../../web/sweep_terms.js');
      const program =
          await WebAssembly.compile(await readFile(path.join(CASES, '../../build/web/loadflow.wasm')));
      const expected = async (data, sweep, bus) => {
        const record = await runTerms(program, data, sweep);
        const text = (v) => (typeof v === 'number' ? sig7(v) : complex7(v));
        return {
          record,
          rows: [...busSteps(record, record.buses.find((b) => b.bus === bus)), ...measureSteps(record)]
                    .map((s) => [s.key, text(s.value)])
        };
      };

      // The regulated bus of two, first sweep: the figures worked by hand, to seven digits.
      const regulated = await readFile(path.join(CASES, 'gauss-two-bus-regulated', 'ddidaMOX.dat'));
      let {page, faults} = await openPage(browser, server.origin);
      await until(page, 'terms', () => page.goto(
          `${server.origin}/#data=${toBase64Url(regulated)}&answers=go,go,go,go`));
      assert.equal(await page.$eval('#sweep-terms', (e) => e.dataset.step), '1,2');
      const rows = new Map(await shownTerms(page));
      assert.equal(rows.get('pot'), '−0.2000000 + j0.2000000');
      assert.equal(rows.get('v'), '0.9600000 − j0.02000000');
      assert.equal(rows.get('qrk'), '−0.000000');
      assert.equal(rows.get('sg-new'), '0.3000000 + j0.2000000');
      assert.equal(rows.get('va'), '1.000000');
      assert.equal(rows.get('v-scaled'), '0.9997831 − j0.02082881');
      assert.equal(rows.get('err'), '0.02082994');
      assert.deepEqual(await shownTerms(page), (await expected(regulated, 1, 2)).rows);
      assert.match(await text(page, 'terms-verdict'), /> tol = 0\.0001000000: the sweeps go on\./);
      await page.close();

      // A teacher's link to one step of one bus, then the keyboard from there.
      const three = await readFile(path.join(CASES, 'three-bus', 'ddidaMOX.dat'));
      ({page, faults} = await openPage(browser, server.origin));
      await until(page, 'terms', () => page.goto(
          `${server.origin}/#data=${toBase64Url(three)}&answers=go,go,go,go&sweep=5&bus=3`));
      assert.equal(await page.$eval('#quality', (e) => e.hidden), false);
      assert.equal(await page.$eval('#sweep-terms', (e) => e.dataset.step), '5,3');
      assert.deepEqual(await shownTerms(page), (await expected(three, 5, 3)).rows);
      assert.equal(await page.$eval('#terms-bus', (e) => e.value), '3');
      assert.equal(await page.$eval('#terms-sweep', (e) => e.value), '5');
      await page.focus('#terms-tables');
      for (const [key, step] of [['ArrowRight', '6,3'], ['ArrowUp', '6,2'], ['ArrowUp', '6,2'],
                                 ['End', '12,2'], ['ArrowRight', '12,2'], ['ArrowDown', '12,3'],
                                 ['Home', '1,3'], ['ArrowLeft', '1,3']]) {
        await until(page, 'terms', () => page.keyboard.press(key));
        assert.equal(await page.$eval('#sweep-terms', (e) => e.dataset.step), step, key);
      }
      assert.deepEqual(await shownTerms(page), (await expected(three, 1, 3)).rows);
      // The address holds the step for a link; the data and answers stay in it.
      const hash = await page.evaluate(() => location.hash);
      assert.ok(hash.startsWith(`#data=${toBase64Url(three)}&answers=go,go,go,go&`), hash);
      assert.ok(hash.endsWith('&sweep=1&bus=3'), hash);
      // The sweep typed in its field, the bus chosen in its menu.
      await until(page, 'terms', async () => {
        await page.$eval('#terms-sweep', (e) => (e.value = ''));
        await page.type('#terms-sweep', '7');
        await page.keyboard.press('Enter');
      });
      await until(page, 'terms', () => page.select('#terms-bus', '2'));
      assert.equal(await page.$eval('#sweep-terms', (e) => e.dataset.step), '7,2');
      const {record} = await expected(three, 7, 2);
      assert.equal((await linkBytes(page, 'terms-csv')).toString(), termsCsv(record));
      assert.equal(await page.$eval('#terms-csv', (e) => e.download), 'sweep-7.csv');
      assert.equal(await page.$eval('#terms-link', (e) => new URL(e.href).hash),
                   `#data=${toBase64Url(three)}&answers=go,go,go,go&sweep=7&bus=2`);
      // A run that stops before the sweeps has no panel.
      await untilRun(page, () => page.click('#run'));
      await untilRun(page, () => page.click('#stop'));
      assert.equal(await page.$eval('#quality', (e) => e.hidden), true);
      assert.deepEqual(faults, []);
      await page.close();
    });

test(
    'how good is this answer: the residual and Newton\'s answer as the exporter gives them, and a run at a tolerance a hundred times smaller',
    {skip: missing ?? false}, async () => {
      const three = await readFile(path.join(CASES, 'three-bus', 'ddidaMOX.dat'));
      const {page, faults} = await openPage(browser, server.origin);
      await until(page, 'exports', () => page.goto(
          `${server.origin}/#data=${toBase64Url(three)}&answers=go,go,go,go`));
      // The real exporter's answer for the three-bus run: the residual read off its report (bus
      // 2 generates 38.3007 MW where its data give 40; the flows imply 1.2889 MW and -0.3707
      // Mvar of generation at load bus 3), and Newton's answer of the data file beside it.
      assert.match(await text(page, 'residual-summary'),
                   /to 1\.6993 MW \(bus 2\) and 0\.3707 Mvar \(bus 3\)\./);
      assert.match(await text(page, 'reference-summary'),
                   /the network read from the data file ddidaMOX\.dat: 3 iterations/);
      assert.match(await text(page, 'reference-differences'), /\(bus 3\).*\(bus 3\)/);
      // The renderer on the exporter's fields, and on what may be missing from them.
      const shown = await page.evaluate(async () => {
        const {showAnswerCheck} = await import('./answer_view.js');
        const residual = document.createElement('div');
        const reference = document.createElement('div');
        const buses = [
          {bus: 1, type: 'slack', vm_pu: 1.06, va_deg: 0, mismatch: null},
          {bus: 2, type: 'regulated', vm_pu: 1, va_deg: 0.158, mismatch: {p_mw: -1.7007, q_mvar: null}},
          {bus: 3, type: 'load', vm_pu: 0.99003, va_deg: -0.777, mismatch: {p_mw: 1.2889, q_mvar: -0.3707}},
        ];
        const out = [];
        const json = {
          run: {sweeps: 12},
          buses,
          reference: {
            method: 'Newton-Raphson, double precision',
            network_from: 'data file',
            data_file: 'ddidaMOX.dat',
            converged: true,
            iterations: 3,
            largest_mismatch_pu: [0.95, 0.031, 2.1e-5, 9e-12],
            buses: [{bus: 1, vm_pu: 1.06, va_deg: 0}, {bus: 2, vm_pu: 1, va_deg: 0.1504},
                    {bus: 3, vm_pu: 0.990151, va_deg: -0.7884}],
            difference: {vm: {pu: 1.21e-4, bus: 3}, va: {deg: 0.0114, bus: 3}},
          },
        };
        showAnswerCheck(residual, reference, json);
        out.push({
          bold: [...residual.querySelectorAll('strong')].map((e) => e.textContent),
          cells: [...residual.querySelectorAll('tbody tr')].map(
              (r) => [...r.cells].slice(-2).map((c) => c.textContent)),
          summary: residual.querySelector('#residual-summary').textContent,
          reference: reference.querySelector('#reference-summary').textContent,
          differences: reference.querySelector('#reference-differences').textContent,
          rows: reference.querySelectorAll('tbody tr').length,
        });
        showAnswerCheck(residual, reference, {buses, reference: {method: 'Newton-Raphson', converged: false, iterations: 30, largest_mismatch_pu: Array(31).fill(1), failure: 'the mismatch did not fall below 1e-10 pu.'}});
        out.push(reference.textContent);
        showAnswerCheck(residual, reference, {buses: [{bus: 1}]});
        out.push(residual.textContent, reference.textContent);
        return out;
      });
      assert.deepEqual(shown[0].bold, ['−1.7007', '−0.3707']);
      assert.deepEqual(shown[0].cells, [['—', '—'], ['−1.7007', '—'], ['1.2889', '−0.3707']]);
      assert.match(shown[0].summary, /to 1\.7007 MW \(bus 2\) and 0\.3707 Mvar \(bus 3\)\./);
      assert.match(shown[0].reference, /^Newton-Raphson, double precision, the network read from the data file ddidaMOX\.dat: 3 iterations/);
      assert.match(shown[0].differences, /1\.21e-4 pu in magnitude \(bus 3\) and 0\.0114° in angle \(bus 3\)/);
      assert.equal(shown[0].rows, 3);
      assert.match(shown[1], /Newton's method did not converge in 30 iterations: it gives no answer\./);
      assert.match(shown[2], /gives no residual/);
      assert.match(shown[3], /No reference answer came with this export/);

      // The control: the same data at a tolerance a hundred times smaller, run at once.
      const sweeps = async () =>
          Number(/Los Voltajes en la iteracion k=\s*(\d+)/.exec(await text(page, 'console'))[1]);
      assert.equal(await sweeps(), 12);
      assert.match(await text(page, 'tighter'), /tolerance 0\.000001 \(a hundred times smaller\)/);
      await until(page, 'exports', () => page.click('#tighter'));
      await page.waitForFunction(() => document.body.dataset.state === 'ended');
      assert.equal((await page.$eval('#data', (e) => e.value)).split('\n')[0], '3 2 0.000001 100 1');
      assert.ok(await sweeps() > 12, 'more sweeps at the smaller tolerance');
      assert.equal(await exitStatus(page), '0');
      assert.deepEqual(faults, []);
      await page.close();
    });
