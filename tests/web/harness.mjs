// What the page's tests, screenshots and benchmark share: a static server for build/web that
// records every request, and the system's Chromium driven headless by puppeteer-core.

import {spawnSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {readFile} from 'node:fs/promises';
import {createServer} from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const WEB = process.env.LOADFLOW_WEB ??
    path.resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '../../build/web');
export const CASES = process.env.LOADFLOW_CASES ?? path.resolve(WEB, '../../tests/cases');
export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
// The native tools the page's companions are compared with.
export const NATIVE = process.env.LOADFLOW_NATIVE ?? path.resolve(WEB, '../release');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
};

// Serves the folder on 127.0.0.1 at a free port. `requests` lists every path asked for,
// `sent.bytes` counts the bytes of the bodies sent.
export async function serve(folder = WEB) {
  const requests = [];
  const sent = {bytes: 0};
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    requests.push(url.pathname);
    const file =
        path.join(folder, decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(folder)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
        'Content-Length': body.length
      });
      sent.bytes += body.length;
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {origin, requests, sent, close: () => new Promise((resolve) => server.close(resolve))};
}

// Why the browser cannot be used, or null.
export function browserMissing() {
  if (!existsSync(CHROMIUM))
    return `no browser at ${CHROMIUM} (apt-get install chromium, or CHROMIUM=path)`;
  if (!existsSync(path.join(WEB, 'index.html')))
    return `no page in ${WEB} (scripts/web --build)`;
  return null;
}

export async function launch() {
  // Chromium's sandbox refuses to start as root; any other user keeps it.
  const args = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [...args, '--disable-gpu', '--disable-dev-shm-usage']
  });
}

// A new page that records what a test must not see: a request to another origin, an error on
// the console, an uncaught exception.
export async function openPage(browser, origin, {width = 1280, height = 900} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width, height});
  const faults = [];
  page.on('request', (request) => {
    const url = request.url();
    // A page from file:// has an opaque origin: its blob: addresses say "null".
    const blob = 'blob:' + (origin === 'file://' ? 'null' : origin) + '/';
    if (!url.startsWith(origin + '/') && !url.startsWith(blob) && !url.startsWith('data:'))
      faults.push(`request to another origin: ${url}`);
  });
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn')
      faults.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => faults.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => faults.push(`request failed: ${request.url()}`));
  return {page, faults};
}

// Why the native tools cannot be compared with, or null.
export function nativeMissing() {
  const build = 'cmake --preset release && cmake --build --preset release';
  for (const tool of ['loadflow', 'loadflow-import', 'loadflow-export'])
    if (!existsSync(path.join(NATIVE, tool)))
      return `no native ${tool} in ${NATIVE} (${build})`;
  return null;
}

// A native tool run in `cwd`: { status, stdout, stderr } as Buffers.
export function native(tool, args, {cwd, input = ''} = {}) {
  const run = spawnSync(path.join(NATIVE, tool), args, {cwd, input});
  return {status: run.status, stdout: run.stdout, stderr: run.stderr};
}

export const toBase64Url = (bytes) => Buffer.from(bytes).toString('base64url');

// Waits until the page is idle in one of `states` (data-state of the body) and returns it.
export async function waitForState(page, states = ['ready', 'paused', 'ended']) {
  await page.waitForFunction((s) => s.includes(document.body.dataset.state), {}, states);
  return page.evaluate(() => document.body.dataset.state);
}
