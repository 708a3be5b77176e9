// The companion tools in the page: the importer (a case file to the data file) and the exporter
// (dbarnode.res to JSON, CSV and the picture), each the WebAssembly build of the console tool,
// run on an in-memory folder as a console run would be. Each module, and Graphviz, is fetched
// the first time it is needed: a page that only runs the program loads none of them.

import {compileModule, importModule} from './assets.js';
import {runWasi} from './wasi.js';

export const IMPORTER = 'loadflow-import.wasm';
export const EXPORTER = 'loadflow-export.wasm';
export const GRAPHVIZ = './graphviz/index.js';
const RESULTS_FILE = 'dbarnode.res';
const DIAGRAM_FILE = 'diagram.svg';
const DATA_FILE = 'ddidaMOX.dat';

const loaded = new Map();  // url -> Promise of the compiled module

function compiled(url) {
  if (!loaded.has(url)) {
    const module = compileModule(url);
    // A failed load is tried again next time.
    module.catch(() => loaded.delete(url));
    loaded.set(url, module);
  }
  return loaded.get(url);
}

let graphviz = null;

function loadGraphviz() {
  if (graphviz === null) {
    graphviz = importModule(GRAPHVIZ).then(({Graphviz}) => Graphviz.load());
    graphviz.catch(() => (graphviz = null));
  }
  return graphviz;
}

// A case file's own name as the tool is given it: one that starts with "-" would read as an
// option.
const argName = (name) => (name.startsWith('-') ? './' + name : name);

const decode = (bytes) => new TextDecoder().decode(bytes);

// `loadflow-import NAME [--flat] [--tol X]` on the case file's bytes. Resolves to
//   { status, data, stderr }
// with `data` the data file (standard output) when the status is 0, else null, and stderr the
// summary or the refusal as text.
export async function importCase(bytes, name, {tol = null, flat = false} = {}) {
  const args = ['loadflow-import', argName(name)];
  if (flat)
    args.push('--flat');
  if (tol !== null)
    args.push('--tol', tol);
  const run = await runWasi(await compiled(IMPORTER), {files: {[name]: bytes}, args});
  if (run.trap !== null)
    return {status: null, data: null, stderr: decode(run.stderr) + run.trap.message};
  return {
    status: run.status,
    data: run.status === 0 ? run.stdout : null,
    stderr: decode(run.stderr)
  };
}

// One `loadflow-export dbarnode.res --format FORMAT [--case NAME] [--diagram diagram.svg]
// [--reference | --data ddidaMOX.dat]` run,
// `diagram` the bytes of Graphviz's SVG. Resolves to { status, stdout, stderr }.
// `data` (the data file's bytes) goes beside the report as ddidaMOX.dat: the JSON takes
// Newton's answer of that network (`--reference`), the tables name its tolerance (`--data`).
async function exportOnce(results, format, caseFile, diagram = null, data = null) {
  const files = {[RESULTS_FILE]: results};
  const args = ['loadflow-export', RESULTS_FILE, '--format', format];
  if (data !== null) {
    files[DATA_FILE] = data;
    args.push(...(format === 'json' ? ['--reference'] : ['--data', DATA_FILE]));
  }
  if (caseFile) {
    const name =
        caseFile.name in files || caseFile.name === DIAGRAM_FILE ? 'case.m' : caseFile.name;
    files[name] = caseFile.bytes;
    args.push('--case', argName(name));
  }
  if (diagram !== null) {
    files[DIAGRAM_FILE] = diagram;
    args.push('--diagram', DIAGRAM_FILE);
  }
  const run = await runWasi(await compiled(EXPORTER), {files, args});
  if (run.trap !== null)
    return {status: null, stdout: null, stderr: decode(run.stderr) + run.trap.message};
  return {status: run.status, stdout: run.stdout, stderr: decode(run.stderr)};
}

// The exports of a results file: resolves to
//   { status, stderr, json, buses, lines }
// the bytes of each when the exporter wrote them all (status 0), else the first failure's
// status and message; `stderr` what the exporter said, each line once (every format's run says
// the same of the case). `caseFile` ({name, bytes}) names the buses as its case does; `data`, the
// run's data file, gives the JSON Newton's answer of its network.
export async function exportResults(results, caseFile = null, data = null) {
  const out = {};
  const said = [];
  for (const [key, format] of [['buses', 'buses.csv'], ['lines', 'lines.csv'], ['json', 'json']]) {
    const run = await exportOnce(results, format, caseFile, null, data);
    if (run.status !== 0)
      return {status: run.status, stderr: run.stderr};
    out[key] = run.stdout;
    for (const line of run.stderr.split('\n'))
      if (line !== '' && !said.includes(line))
        said.push(line);
  }
  return {status: 0, stderr: said.map((line) => line + '\n').join(''), ...out};
}

// The whole picture (title, diagram, voltage profile): the exporter's DOT text laid out by
// Graphviz, then given back to the exporter as the diagram. Resolves to { status, svg, stderr }.
export async function drawPicture(results, caseFile = null) {
  const dot = await exportOnce(results, 'dot', caseFile);
  if (dot.status !== 0)
    return {status: dot.status, svg: null, stderr: dot.stderr};
  const layout = (await loadGraphviz()).layout(decode(dot.stdout), 'svg', 'dot');
  const picture = await exportOnce(results, 'svg', caseFile, new TextEncoder().encode(layout));
  return {status: picture.status, svg: picture.stdout, stderr: picture.stderr};
}
