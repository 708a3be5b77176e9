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
const out = path.resolve(WEB, '../web-shots');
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
await shot('sweep-terms.png', `#data=${await data('three-bus')}&answers=go,go&sweep=2&bus=2`,
           {state: 'paused', terms: true});
await shot(
    'sweep-terms-phone.png', `#data=${await data('gauss-two-bus-regulated')}&answers=go,go`,
    {width: 390, height: 844, state: 'paused', terms: true});
await shot('dark.png', `#data=${await data('no-convergence')}&answers=go,go`, {dark: true});
await shot('dark-solved.png', `#data=${await data('feeder15')}${all}`, {dark: true, picture: true});
await browser.close();
await server.close();
