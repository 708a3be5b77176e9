// The companions as the page runs them: their WebAssembly modules in the page's own system
// interface (web/wasi.js), here in Node.js without a browser, give the native tools' bytes:
// the importer on every case file of the tests and examples, the exporter on every golden
// report in every format, and the picture from a diagram that Graphviz laid out elsewhere.
//
//   scripts/web --test      (builds build/web and build/release first)
//   node --test tests/web/  (LOADFLOW_WEB, LOADFLOW_NATIVE override the paths)

import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {mkdtemp, readdir, readFile, rm, writeFile} from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';

import {runWasi} from '../../web/wasi.js';

const ROOT = path.resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '../..');
const WEB = process.env.LOADFLOW_WEB ?? path.join(ROOT, 'build/web');
const NATIVE = process.env.LOADFLOW_NATIVE ?? path.join(ROOT, 'build/release');
const EXPECTED = path.join(ROOT, 'tests/export/expected');
const CASES = process.env.LOADFLOW_CASES ?? path.join(ROOT, 'tests/cases');
const decode = (bytes) => new TextDecoder().decode(bytes);

const modules = {};
async function tool(name) {
  modules[name] ??= WebAssembly.compile(await readFile(path.join(WEB, `${name}.wasm`)));
  return modules[name];
}

// One run of a companion's module: `files` the folder it sees, `args` after its name.
async function wasm(name, files, args) {
  const run = await runWasi(await tool(name), {files, args: [name, ...args]});
  assert.equal(run.trap, null, `${name} trapped: ${run.trap}`);
  return {status: run.status, stdout: Buffer.from(run.stdout), stderr: decode(run.stderr)};
}

// The native tool in a folder holding `files`.
function native(name, folder, args, input) {
  const run = spawnSync(path.join(NATIVE, name), args, {cwd: folder, input});
  return {status: run.status, stdout: run.stdout, stderr: run.stderr.toString()};
}

const missing = ['loadflow-import', 'loadflow-export']
                    .map((name) => path.join(WEB, `${name}.wasm`))
                    .find((file) => !existsSync(file));
const skip = missing ? `no ${missing} (scripts/web --build)` : false;
const nativeSkip = skip ||
    (existsSync(path.join(NATIVE, 'loadflow-import')) ?
         false :
         `no native tools in ${NATIVE} (cmake --build --preset release)`);

test('the importer gives the native bytes for every case file', {skip: nativeSkip}, async () => {
  const cases = [
    ...(await readdir(path.join(ROOT, 'tests/import/cases'))).map((f) => `tests/import/cases/${f}`),
    'tests/export/cases/nine-bus.m', 'examples/five-bus/five-bus.m', 'examples/feeder15/feeder15.m'
  ];
  for (const file of cases) {
    const bytes = await readFile(path.join(ROOT, file));
    for (const args of [['case.m'], ['case.m', '--flat', '--tol', '1e-5']]) {
      const got = await wasm('loadflow-import', {'case.m': bytes}, args);
      const want = native('loadflow-import', ROOT, [file, ...args.slice(1)]);
      assert.equal(got.status, want.status, file);
      assert.deepEqual(got.stdout, want.stdout, file);
      assert.equal(got.stderr, want.stderr.replaceAll(file, 'case.m'), file);
    }
  }
  // Refusals too: three-phase elements, a malformed file, a case from standard input's name.
  for (const text of ['mpc.bus3p = [1 2 3];\n', 'function mpc = x\nmpc.bus = [1 2\n']) {
    const got =
        await wasm('loadflow-import', {'case.m': new TextEncoder().encode(text)}, ['case.m']);
    const want = native('loadflow-import', ROOT, ['-'], text);
    assert.equal(got.status, want.status, text);
    assert.equal(got.stderr, want.stderr.replaceAll('standard input', 'case.m'), text);
  }
});

test('the exporter gives every golden report\'s expected bytes', {skip}, async () => {
  const names =
      (await readdir(EXPECTED)).filter((f) => f.endsWith('.json')).map((f) => f.slice(0, -5));
  assert.ok(names.length > 0);
  for (const name of names) {
    const report = await readFile(path.join(ROOT, 'tests/cases', name, 'expected.res'));
    const stderr = (await readFile(path.join(EXPECTED, `${name}.stderr`))).toString();
    for (const format of ['json', 'buses.csv', 'lines.csv', 'dot']) {
      const expected = path.join(EXPECTED, `${name}.${format}`);
      if (!existsSync(expected))
        continue;
      const got = await wasm('loadflow-export', {'dbarnode.res': report}, ['--format', format]);
      assert.equal(got.status, 0, `${name} ${format}: ${got.stderr}`);
      assert.deepEqual(got.stdout, await readFile(expected), `${name} ${format}`);
      assert.equal(got.stderr, stderr, `${name} ${format}`);
    }
  }
});

test(
    'the exporter with a case, and its picture around a diagram laid out elsewhere',
    {skip: nativeSkip}, async (t) => {
      const folder = path.join(ROOT, 'tests/cases/three-bus');
      const report = await readFile(path.join(folder, 'expected.res'));
      const nineFile = path.join(ROOT, 'tests/export/cases/nine-bus.m');
      // The case match's refusal (three buses against nine), as natively.
      const got = await wasm(
          'loadflow-export', {'dbarnode.res': report, 'case.m': await readFile(nineFile)},
          ['--case', 'case.m', '--format', 'json']);
      const want = native(
          'loadflow-export', folder, ['expected.res', '--case', nineFile, '--format', 'json']);
      assert.equal(got.status, 4, got.stderr);
      assert.equal(got.status, want.status);
      assert.equal(
          got.stderr,
          want.stderr.replaceAll(nineFile, 'case.m').replaceAll('expected.res', 'dbarnode.res'));

      // Without Graphviz the module cannot lay out; given the layout of its DOT text it draws the
      // native picture byte for byte. -o writes standard output only.
      const bare = await wasm('loadflow-export', {'dbarnode.res': report}, ['--format', 'svg']);
      assert.equal(bare.status, 4);
      assert.match(bare.stderr, /this build has no Graphviz: .*--diagram\n$/);
      const file = await wasm(
          'loadflow-export', {'dbarnode.res': report}, ['--format', 'json', '-o', 'x.json']);
      assert.equal(file.status, 2);
      assert.match(file.stderr, /cannot write x\.json: this build writes standard output only/);
      const dot = await wasm('loadflow-export', {'dbarnode.res': report}, ['--format', 'dot']);
      const layout = spawnSync('dot', ['-Tsvg'], {input: dot.stdout});
      if (layout.error) {
        t.skip('dot is not installed (Debian\'s graphviz): no layout to compose');
        return;
      }
      const picture = await wasm(
          'loadflow-export', {'dbarnode.res': report, 'diagram.svg': layout.stdout},
          ['--format', 'svg', '--diagram', 'diagram.svg']);
      assert.equal(picture.status, 0, picture.stderr);
      assert.deepEqual(
          picture.stdout,
          native('loadflow-export', folder, ['expected.res', '--format', 'svg']).stdout);
    });

// Newton's answer in the module (Eigen built for WebAssembly) as natively, byte for byte: the
// document and the sentence on standard error, from the data file beside the report and from
// the echo alone, on every golden case that has both and on the five-bus case file run by the
// native tools. The method keeps to real arithmetic that every build rounds alike.
test('the exporter\'s Newton answer as natively', {skip: nativeSkip}, async () => {
  const runs = [];
  for (const name of (await readdir(CASES)).sort()) {
    const folder = path.join(CASES, name);
    const data = path.join(folder, 'ddidaMOX.dat'), res = path.join(folder, 'expected.res');
    if (existsSync(data) && existsSync(res))
      runs.push({name, report: await readFile(res), data: await readFile(data)});
  }
  const scratch = await mkdtemp(path.join(os.tmpdir(), 'loadflow-newton-'));
  try {
    const imported = native(
        'loadflow-import', ROOT, ['examples/five-bus/five-bus.m', '-o', path.join(scratch, 'ddidaMOX.dat')]);
    assert.equal(imported.status, 0, imported.stderr);
    const solved = native('loadflow', scratch, [], 'go\ngo\ngo\ngo\n');
    assert.equal(solved.status, 0, solved.stderr);
    runs.push({
      name: 'five-bus',
      report: await readFile(path.join(scratch, 'dbarnode.res')),
      data: await readFile(path.join(scratch, 'ddidaMOX.dat'))
    });
    // three-bus, double-circuit, feeder15 and the rest
    assert.ok(runs.length >= 8, runs.map((r) => r.name).join(' '));
    let converged = 0;
    for (const {name, report, data} of runs) {
      for (const files of [{'dbarnode.res': report, 'ddidaMOX.dat': data}, {'dbarnode.res': report}]) {
        const where = `${name}${files['ddidaMOX.dat'] ? '' : ' (echo)'}`;
        const folder = await mkdtemp(path.join(scratch, 'run-'));
        for (const [file, bytes] of Object.entries(files))
          await writeFile(path.join(folder, file), bytes);
        const args = ['--reference', '--format', 'json'];
        const got = await wasm('loadflow-export', files, args);
        const want = native('loadflow-export', folder, args);
        assert.equal(got.status, want.status, `${where}: ${got.stderr}`);
        assert.equal(got.stderr, want.stderr, where);
        assert.equal(decode(got.stdout), want.stdout.toString(), where);
        if (got.status === 0 && JSON.parse(decode(got.stdout)).reference.converged)
          ++converged;
      }
    }
    assert.ok(converged >= 14, `${converged} answers`);
  } finally {
    await rm(scratch, {recursive: true, force: true});
  }
});
