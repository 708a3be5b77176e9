// Pictures of the page to look at (not a test): the three-bus run, a failure report, the phone
// width at a pause, the convergence plots (phone width, the 15-bus feeder, the 12-bus ring of
// bench/network12), and the dark scheme, as PNG files in build/web-shots/.
//
//   scripts/web --build && node tests/web/screenshots.mjs

import {mkdir, readFile} from 'node:fs/promises';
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

async function shot(file, hash, {width = 1280, height = 1000, dark = false, state = 'ended'} = {}) {
  const {page, faults} = await openPage(browser, server.origin, {width, height});
  if (dark)
    await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: 'dark'}]);
  await page.goto(`${server.origin}/${hash}`);
  await page.waitForFunction((s) => document.body.dataset.state === s, {}, state);
  await page.screenshot({path: path.join(out, file), fullPage: true});
  if (faults.length)
    console.error(`${file}: ${faults.join('; ')}`);
  await page.close();
  console.log(path.join(out, file));
}

await shot('three-bus.png', `#data=${await data('three-bus')}&answers=go,go,go,go`);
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
await shot('dark.png', `#data=${await data('no-convergence')}&answers=go,go`, {dark: true});
await browser.close();
await server.close();
