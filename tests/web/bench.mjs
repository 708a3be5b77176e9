// Figures of the page in headless Chromium (a benchmark, not a test): the time from the
// navigation to a page ready to run, the bytes sent before the first run and up to the first
// picture, the time from a run's end to its picture and to the panel "How good is this answer?",
// and whole runs of the program inside the page (instantiation, the run, its four answers) on the
// three-bus example and the 12-bus ring of bench/network12, as medians.
//
//   scripts/web --build && node tests/web/bench.mjs [RUNS]

import {readFile} from 'node:fs/promises';
import path from 'node:path';

import {browserMissing, launch, openPage, serve, WEB} from './harness.mjs';

const missing = browserMissing();
if (missing) {
  console.error(`bench: ${missing}`);
  process.exit(1);
}
const runs = Number(process.argv[2] ?? 200);
const root = path.resolve(WEB, '../..');
const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const server = await serve();
const browser = await launch();

// Each load in a fresh context: nothing cached.
const ready = [];
let bytes = 0;
for (let i = 0; i < 10; i++) {
  const context = await browser.createBrowserContext();
  const {page} = await openPage(context, server.origin);
  const before = server.sent.bytes;
  await page.goto(`${server.origin}/`);
  await page.waitForFunction(() => document.body.dataset.readyMs !== undefined);
  ready.push(Number(await page.evaluate(() => document.body.dataset.readyMs)));
  bytes = server.sent.bytes - before;
  await context.close();
}
console.log(`navigation to ready: median ${median(ready).toFixed(1)} ms (min ${
    Math.min(...ready).toFixed(
        1)}, max ${Math.max(...ready).toFixed(1)}) over ${ready.length} loads`);
console.log(`bytes sent before the first run: ${bytes}`);

// A link that runs the three-bus example at once: the exporter's module, then Graphviz, are
// fetched after the run. From the run's end to the picture in the page, each in a fresh context.
const three =
    (await readFile(path.join(root, 'examples/three-bus/ddidaMOX.dat'))).toString('base64url');
const solved = [];
const drawn = [];
const answerChecked = [];  // the residual and the reference
const termsShown = [];     // the first sweep's terms (the program run again)
let exportBytes = 0;
let pictureBytes = 0;
for (let i = 0; i < 10; i++) {
  const context = await browser.createBrowserContext();
  const {page} = await openPage(context, server.origin);
  const before = server.sent.bytes;
  const requests = server.requests.length;
  await page.goto(`${server.origin}/#data=${three}&answers=go,go,go,go`);
  await page.waitForFunction(() => document.body.dataset.picture === 'drawn');
  await page.waitForFunction(() => performance.getEntriesByName('terms-shown').length > 0);
  const [ended, exported, pictured, checked, terms] = await page.evaluate(() => {
    const at = (name) => performance.getEntriesByName(name)[0]?.startTime;
    return [
      at('run-ended'), at('exports-shown'), at('picture-drawn'), at('answer-checked'),
      at('terms-shown')
    ];
  });
  solved.push(exported - ended);
  drawn.push(pictured - ended);
  answerChecked.push(checked - ended);
  termsShown.push(terms - ended);
  pictureBytes = server.sent.bytes - before;
  exportBytes = pictureBytes - (await readFile(path.join(WEB, 'graphviz/index.js'))).length;
  if (!server.requests.slice(requests).includes('/graphviz/index.js'))
    throw new Error('no Graphviz fetched');
  await context.close();
}
const ms = (list) => `median ${median(list).toFixed(1)} ms (min ${
    Math.min(...list).toFixed(1)}, max ${Math.max(...list).toFixed(1)})`;
console.log(`bytes sent with the tables (exporter included): ${exportBytes}`);
console.log(`bytes sent with the picture (Graphviz included): ${pictureBytes}`);
console.log(`from a run's end to its tables: ${ms(solved)}; to its picture, Graphviz fetched: ${
    ms(drawn)}`);
console.log(`from a run's end to the residual and the reference: ${
    ms(answerChecked)}; to the first sweep's terms: ${ms(termsShown)}`);

const {page} = await openPage(browser, server.origin);
await page.goto(`${server.origin}/`);
await page.waitForFunction(() => document.body.dataset.readyMs !== undefined);
for (const [label, file] of [
         ['three-bus', 'examples/three-bus/ddidaMOX.dat'],
         ['12-bus ring', 'bench/network12/ddidaMOX.dat'],
]) {
  const data = [...(await readFile(path.join(root, file)))];
  const times = await page.evaluate(async (data, runs) => {
    const {runLoadflow} = await import('./loadflow.js');
    const {compileModule} = await import('./assets.js');
    const program = await compileModule('loadflow.wasm');
    const bytes = Uint8Array.from(data);
    const answers = ['go', 'go', 'go', 'go'];
    for (let i = 0; i < 5; i++)
      await runLoadflow(program, bytes, answers);  // warm-up
    const times = [];
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      const outcome = await runLoadflow(program, bytes, answers);
      times.push(performance.now() - start);
      if (outcome.status !== 0)
        throw new Error(`status ${outcome.status}`);
    }
    return times;
  }, data, runs);
  // The page's clock ticks in 0.1 ms steps: the mean of the whole series says the rest.
  const mean = times.reduce((a, b) => a + b, 0) / times.length;
  console.log(`${label}, one whole run in the page: median ${median(times).toFixed(1)} ms, mean ${
      mean.toFixed(3)} ms (min ${Math.min(...times).toFixed(1)}, max ${
      Math.max(...times).toFixed(1)}) over ${runs} runs`);
}
await browser.close();
await server.close();
