// Pictures of the page to look at (not a test): the three-bus run with its solution, a failure
// report, the phone width at a pause and solved, the convergence plots (phone width, the 15-bus
// feeder, the 12-bus ring of bench/network12), the 15-bus feeder's picture, the five-bus case
// file's import and a refused case at a phone's width, the terms of a sweep, and the dark scheme,
// as PNG files in build/web-shots/.
//
//   scripts/web --build && node tests/web/screenshots.mjs

import {mkdir, readFile, writeFile} from 'node:fs/promises';
import path from 'node:path';

import {browserMissing, CASES, launch, openPage, serve, toBase64Url, WEB} from './harness.mjs';

const missing = browserMissing();
if (missing) {
  console.error(`screenshots: ${missing}`);
  process.exit(1);
}
const out = process.env.SHOTS ?? path.resolve(WEB, '../web-shots');
await mkdir(out, {recursive: true});
const server = await serve();
const browser = await launch();
const data = async (name) => toBase64Url(await readFile(path.join(CASES, name, 'ddidaMOX.dat')));

// `picture`: wait for the solution's picture too, `terms` for the terms of a sweep; `example`:
// then choose this entry of the examples menu, or `upload`: open this file with the picker, and
// wait for its import.
async function shot(file, hash, {
  width = 1280,
  height = 1000,
  dark = false,
  state = 'ended',
  picture = false,
  example = null,
  upload = null,
  terms = false
} = {}) {
  const {page, faults} = await openPage(browser, server.origin, {width, height});
  if (dark)
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
  await page.goto(`${server.origin}/${hash}`);
  await page.waitForFunction((s) => document.body.dataset.state === s, {}, state);
  if (picture)
    await page.waitForFunction(() => document.body.dataset.picture === 'drawn');
  if (terms)
    await page.waitForFunction(() => document.getElementById('sweep-terms').dataset.step);
  if (example || upload) {
    if (example)
      await page.select('#example', example);
    else
      await (await page.$('#file')).uploadFile(upload);
    await page.waitForFunction(() => document.body.dataset.imports === '1');
  }
  await page.screenshot({path: path.join(out, file), fullPage: true});
  if (faults.length)
    console.error(`${file}: ${faults.join('; ')}`);
  await page.close();
  console.log(path.join(out, file));
}

const all = '&answers=go,go,go,go';
await shot('three-bus.png', `#data=${await data('three-bus')}${all}`, {picture: true});
await shot('import-five-bus.png', '', {state: 'ready', example: 'five-bus'});
// A case the program cannot express: an off-nominal transformer.
const tap = path.join(out, 'tap.m');
await writeFile(
    tap,
    (await readFile(path.resolve(CASES, '../import/cases/three-bus.m')))
        .toString()
        .replace(/(\t2\t3\t[^\n]*?\t250\t250\t250\t)0\t/, '$10.95\t'));
await shot('import-refused.png', '', {state: 'ready', upload: tap, width: 390, height: 844});
await shot('feeder15-picture.png', `#data=${await data('feeder15')}${all}`, {picture: true});
await shot(
    'phone-solved.png', `#data=${await data('three-bus')}${all}`,
    {width: 390, height: 844, picture: true});
await shot(
    'projector.png', `#data=${await data('three-bus')}${all}`,
    {width: 1024, height: 768, picture: true});
await shot('failure.png', `#data=${await data('reader-bad-value-in-a-line-record')}&answers=`);
await shot(
    'phone-paused.png', `#data=${await data('three-bus')}&answers=go`,
    {width: 390, height: 844, state: 'paused'});
await shot(
    'convergence-phone.png', `#data=${await data('three-bus')}&answers=go,go`,
    {width: 390, height: 844, state: 'paused'});
await shot(
    'convergence-feeder15.png', `#data=${await data('feeder15')}&answers=go,go`, {state: 'paused'});
const ring = toBase64Url(await readFile(path.resolve(CASES, '../../bench/network12/ddidaMOX.dat')));
await shot('convergence-ring12.png', `#data=${ring}&answers=go,go`, {state: 'paused'});
// A teacher's link to one step: the terms of sweep 2 at the regulated bus, and at a phone's width.
await shot('sweep-terms.png', `#data=${await data('three-bus')}${all}&sweep=2&bus=2`,
           {terms: true});
await shot('sweep-terms-phone.png', `#data=${await data('gauss-two-bus-regulated')}${all}`,
           {width: 390, height: 844, terms: true});
await shot('dark.png', `#data=${await data('no-convergence')}&answers=go,go`, {dark: true});
await shot('dark-solved.png', `#data=${await data('feeder15')}${all}`, {dark: true, picture: true});

// What a new user meets, one picture each: the page after the data changed under a run, an
// edit at a pause, the first screen at three sizes (Run must be on it), the tables at 1366 px,
// a case whose regulated bus needs more than its Qmax, the messages after a stop, and a link
// whose data cannot be read.
async function scene(file, {width = 1366, height = 768, dark = false, full = true, hash = ''}, act) {
  const {page, faults} = await openPage(browser, server.origin, {width, height});
  if (dark)
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
  await page.goto(`${server.origin}/${hash}`);
  await page.waitForFunction(() => document.getElementById('data').value.length > 0 ||
                                 /readable|base64/.test(document.body.textContent));
  await new Promise((r) => setTimeout(r, 300));
  const note = (await act?.(page)) ?? '';
  await new Promise((r) => setTimeout(r, 600));
  await page.screenshot({path: path.join(out, file), fullPage: full});
  const run = await page.$eval('#run', (e) => Math.round(e.getBoundingClientRect().bottom));
  console.log(`${path.join(out, file)}: Run's bottom at y = ${run}${note ? '; ' + note : ''}`);
  if (faults.length)
    console.error(`${file}: ${faults.join('; ')}`);
  await page.close();
}
const three = `#data=${await data('three-bus')}`;
await scene('row-stale.png', {hash: three + all}, async (page) => {
  await page.waitForFunction(() => document.body.dataset.picture === 'drawn');
  await page.select('#example', 'feeder15');
});
await scene('row-edit-at-pause.png', {hash: three + '&answers=go'}, async (page) => {
  await page.type('#data', ' ');
});
for (const [w, h] of [[1280, 720], [1366, 768], [390, 844]])
  await scene(`row-fold-${w}x${h}.png`, {width: w, height: h, full: false});
await scene('row-tables-1366.png', {hash: three + all}, async (page) => {
  await page.waitForFunction(() => document.body.dataset.picture === 'drawn');
  await page.$eval('#buses-table', (e) => e.scrollIntoView());
  return page.$eval('#buses-table', (t) => `bus table ${t.scrollWidth} px in a box of ` +
                                               `${t.parentElement.clientWidth} px`);
});
await scene('row-tables-1920.png', {width: 1920, height: 1080, hash: three + all}, async (page) => {
  await page.waitForFunction(() => document.body.dataset.picture === 'drawn');
  return page.$eval('#buses-table', (t) => `bus table ${t.scrollWidth} px in a box of ` +
                                               `${t.parentElement.clientWidth} px`);
});
await scene('row-picture-dark.png', {dark: true, hash: three + all}, async (page) => {
  await page.waitForFunction(() => document.body.dataset.picture === 'drawn');
  await page.$eval('#picture', (e) => e.scrollIntoView());
});
// A regulated bus whose generation the flows put above its Qmax.
const limited = path.join(out, 'qmax.m');
await writeFile(
    limited,
    (await readFile(path.resolve(CASES, '../import/cases/three-bus.m')))
        .toString()
        .replace('2\t40\t30\t300\t-300', '2\t40\t30\t1\t-1'));
await scene('row-qmax.png', {}, async (page) => {
  await (await page.$('#file')).uploadFile(limited);
  await page.waitForFunction(() => document.body.dataset.imports === '1');
  await page.click('#run');
  for (let i = 0; i < 4; i++) {
    await page.waitForSelector('#go', {visible: true});
    await page.click('#go');
    await new Promise((r) => setTimeout(r, 150));
  }
  await page.waitForFunction(() => document.body.dataset.picture === 'drawn');
});
await scene('row-messages-after-stop.png', {hash: three + '&answers=go'}, async (page) => {
  await page.click('#stop');
});
await scene('row-examples.png', {}, async (page) => {
  const titles = await page.$$eval('#example option', (o) => o.map((e) => e.textContent));
  const groups = await page.$$eval('#example optgroup', (o) => o.map((e) => e.label));
  return `menu: ${groups.join(' | ')}: ${titles.join(', ')}`;
});
await scene('row-bad-link.png', {hash: '#data=not*base64'}, async (page) => {
  return `address now ${await page.evaluate(() => location.hash)}`;
});
// The three-bus run printed as a lab report, on A4 and on Letter.
{
  const {page, faults} = await openPage(browser, server.origin);
  await page.goto(`${server.origin}/${three}${all}`);
  await page.waitForFunction(() => document.body.dataset.picture === 'drawn');
  for (const format of ['A4', 'Letter']) {
    const file = path.join(out, `three-bus-${format}.pdf`);
    await page.pdf({path: file, format, printBackground: true, margin: {top: '15mm', bottom: '15mm', left: '12mm', right: '12mm'}});
    console.log(file);
  }
  if (faults.length)
    console.error(`print: ${faults.join('; ')}`);
  await page.close();
}
await browser.close();
await server.close();
