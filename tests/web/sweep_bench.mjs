// How long the program's WebAssembly build takes over 100,000 sweeps in Node.js, through the
// page's own system interface (a benchmark, not a test): the two-bus no-convergence case and the
// 12-bus ring of bench/network12 at the tolerance 0 (both end at the sweep limit, status 3), as
// the page runs them, and with the terms of one sweep asked for. Medians.
//
//   scripts/web --build && node tests/web/sweep_bench.mjs [RUNS [MODULE]]

import {readFile} from 'node:fs/promises';
import path from 'node:path';

import {TERMS_REQUEST, termsRequest} from '../../web/sweep_terms.js';
import {runWasi} from '../../web/wasi.js';

const ROOT = path.resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '../..');
const runs = Number(process.argv[2] ?? 15);
const file = process.argv[3] ?? path.join(ROOT, 'build/web/loadflow.wasm');
const program = await WebAssembly.compile(await readFile(file));
const twoBus = await readFile(path.join(ROOT, 'tests/cases/no-convergence/ddidaMOX.dat'));
// The ring's header with its tolerance (the third value) set to 0, which no sweep meets.
const ring = new TextEncoder().encode(
    (await readFile(path.join(ROOT, 'bench/network12/ddidaMOX.dat'), 'latin1'))
        .replace(/^(\s*\S+\s+\S+\s+)\S+/, '$10'));
const stdin = new TextEncoder().encode('go\ngo\n');
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

for (const [label, data] of [['two buses', twoBus], ['12-bus ring', ring]]) {
  for (const [what, extra] of [
           ['', {}],
           [', the terms of sweep 50,000', {[TERMS_REQUEST]: termsRequest(50000, 0)}],
  ]) {
    const times = [];
    for (let i = 0; i < runs + 2; i++) {
      const start = performance.now();
      const run = await runWasi(program, {files: {'ddidaMOX.dat': data, ...extra}, stdin});
      if (i >= 2)  // two warm-up runs
        times.push(performance.now() - start);
      if (run.status !== 3)
        throw new Error(`${label}: status ${run.status}`);
    }
    console.log(`${label}, 100,000 sweeps${what}: median ${median(times).toFixed(1)} ms (min ${
        Math.min(...times).toFixed(1)}, max ${Math.max(...times).toFixed(1)}) over ${runs} runs`);
  }
}
