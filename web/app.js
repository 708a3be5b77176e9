// The page: the editor, the examples and files, the run with its pauses, and what the companion
// tools make of the results. The program runs again from the start with one more answer at
// every pause (see loadflow.js); the page keeps the answers.

import {drawConvergence, greatest, least, magnitudes, parseSweeps, short} from './convergence.js';
import {fromBase64Url, loadProgram, PAUSES, runLoadflow, toBase64Url} from './loadflow.js';
import {drawPicture, exportResults, importCase, parseCsv} from './tools.js';
// [answer-check hook] the panel "How good is this answer?" (re-wired at merge)
import {showAnswerCheck} from './answer_view.js';
import {showSweepTerms} from './sweep_terms_view.js';

const $ = (id) => document.getElementById(id);
const editor = $('data');
const examples = $('example');
const runButton = $('run');
const pauseForm = $('pause');
const answerInput = $('answer');
const consolePane = $('console');
const stderrPane = $('stderr');
const statusOut = $('status');
const statusMeaning = $('status-meaning');
const resultsLink = $('results');
const resultsSize = $('results-size');
const stateText = $('state-text');
const convergence = $('convergence');
const busSelect = $('bus');
const fileInput = $('file');
const dataSection = document.querySelector('section.data');
const solution = $('solution');
const picture = $('picture');
const pictureNote = $('picture-note');
const downloads = {
  json: $('download-json'),
  buses: $('download-buses'),
  lines: $('download-lines'),
  svg: $('download-svg'),
};
const plots = {
  measureSvg: $('measure-plot'),
  voltageSvg: $('voltage-plot'),
  box: $('plots')
};

const OWN_DATA = '';
const DEFAULT_EXAMPLE = 'three-bus';
const MEANINGS = {
  0: 'the run completed',
  1: 'the memory was refused',
  2: 'a file could not be used, or the data describe no sound network',
  3: 'the iteration was not started, broke down or did not converge',
};
const IMPORT_MEANINGS = {
  0: 'the data file was written; it is in the editor',
  2: 'bad command line, unreadable or malformed case file',
  4: 'the case holds something the program cannot express; nothing was written',
};

const page = {
  program: null,
  data: new Uint8Array(0),  // the data file's bytes: the editor's text once it is edited
  answers: [],              // the answers given at the pauses of the current run
  resultsUrl: null,
  writtenHash: null,  // the fragment this page wrote last, told apart from a new link
  sweeps: null,       // the last run's sweeps (convergence.js), or null
  plotWidth: 0,
  caseFile: null,  // {name, bytes, data}: the case file the editor's data were imported from
  solved: 0,       // the number of the last run, whose exports are the ones to show
  downloadUrls: [],
};

const decode = (bytes) => new TextDecoder().decode(bytes);
const sameBytes = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
// A counter on the body for the tests and the benchmark: how many of a step have ended.
const count = (name) => {
  document.body.dataset[name] = String(Number(document.body.dataset[name] ?? 0) + 1);
};

function setState(state, text) {
  document.body.dataset.state = state;
  stateText.textContent = text;
}

function keepFragment() {
  const hash = '#data=' + toBase64Url(page.data);
  page.writtenHash = hash;
  if (location.hash !== hash)
    history.replaceState(null, '', hash);
}

// Puts a data file in the editor. The bytes stay as they are (line ends, any encoding) until
// the text is edited. The address then holds them, unless it is the link they came from.
function setData(bytes, exampleName, fromAddress = false, caseFile = null) {
  page.data = bytes;
  page.caseFile = caseFile;
  // The import shown is of the editor's data, or of a case that was refused.
  if (caseFile === null)
    $('import').hidden = true;
  editor.value = decode(bytes);
  examples.value = exampleName;
  if (fromAddress)
    page.writtenHash = location.hash;
  else
    keepFragment();
  abandonRun();
}

function abandonRun() {
  if (document.body.dataset.state === 'paused' || document.body.dataset.state === 'ended') {
    pauseForm.hidden = true;
    setState('ready', 'The data changed: run again.');
  }
}

function showResults(bytes) {
  if (page.resultsUrl)
    URL.revokeObjectURL(page.resultsUrl);
  page.resultsUrl = null;
  if (bytes === null) {
    resultsLink.removeAttribute('href');
    resultsLink.setAttribute('aria-disabled', 'true');
    resultsSize.textContent = '(not written)';
    return;
  }
  page.resultsUrl = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  resultsLink.href = page.resultsUrl;
  resultsLink.removeAttribute('aria-disabled');
  resultsSize.textContent = `(${bytes.length} bytes, CR LF line ends)`;
}

function redraw() {
  if (!page.sweeps || page.sweeps.k.length === 0)
    return;
  page.plotWidth = plots.box.clientWidth;
  drawConvergence(page.sweeps, Number(busSelect.value), plots);
}

// The plots of a run that reached the iteration; hidden for one that did not. The chosen bus
// stays while the network has it; at first the bus whose voltage moves most.
function showConvergence(bytes) {
  const sweeps = parseSweeps(bytes);
  page.sweeps = sweeps;
  convergence.hidden = sweeps === null;
  if (sweeps === null)
    return;
  const n = sweeps.k.length;
  $('plots').hidden = n === 0;
  $('convergence-summary').textContent = n === 0 ?
      `No sweep was made (tolerance ${short(sweeps.tol)}).` :
      `${n} sweep${n === 1 ? '' : 's'}; the last measure ${short(sweeps.err[n - 1])}, ` +
          `the tolerance ${short(sweeps.tol)}.`;
  if (n === 0)
    return;
  if (busSelect.options.length !== sweeps.buses) {
    busSelect.replaceChildren();
    for (let i = 1; i <= sweeps.buses; i++)
      busSelect.add(new Option(`bus ${i}`, String(i)));
    let moving = 1;
    let most = 0;  // the widest range of |V| so far
    for (let i = 1; i <= sweeps.buses; i++) {
      const m = magnitudes(sweeps, i).filter(Number.isFinite);
      const range = greatest(m) - least(m);
      if (range > most) {
        moving = i;
        most = range;
      }
    }
    busSelect.value = String(moving);
  }
  redraw();
}

async function run(answers) {
  if (!page.program)
    return;
  page.answers = answers;
  const data = page.data;
  setState('running', 'Running…');
  const started = performance.now();
  const outcome = await runLoadflow(page.program, data, answers);
  // For the tests and the benchmark: how many runs have ended, and how long the last took.
  document.body.dataset.runs = String(Number(document.body.dataset.runs ?? 0) + 1);
  document.body.dataset.runMs = (performance.now() - started).toFixed(3);
  consolePane.textContent = decode(outcome.stdout);
  stderrPane.textContent = decode(outcome.stderr);
  showResults(outcome.results);
  showConvergence(outcome.trap === null ? outcome.sweeps : null);
  // [answer-check hook] every term of a sweep, once the sweeps are made
  $('answer-check').hidden = page.sweeps === null;
  showSweepTerms($('sweep-terms'), {program: page.program, data, sweeps: page.sweeps});
  performance.mark('run-ended');  // for the benchmark, as the marks below
  showSolution(outcome.results, data);
  consolePane.scrollTop = consolePane.scrollHeight;
  stderrPane.scrollTop = stderrPane.scrollHeight;
  statusOut.classList.toggle('failed', outcome.status !== 0 || outcome.trap !== null);
  if (outcome.trap !== null) {
    pauseForm.hidden = true;
    statusOut.textContent = '';
    statusMeaning.textContent = `the program stopped on a fault: ${outcome.trap.message}`;
    setState('ended', 'The program stopped on a fault.');
  } else if (outcome.paused) {
    const lines = decode(outcome.stderr).trimEnd().split('\n');
    $('pause-text').textContent =
        `Pause ${outcome.pauses} of ${PAUSES}. ${lines[lines.length - 1]}`;
    pauseForm.hidden = false;
    statusOut.textContent = '';
    statusMeaning.textContent = 'waiting for an answer';
    setState('paused', `Paused (${outcome.pauses} of ${PAUSES}).`);
    answerInput.value = 'go';
    answerInput.focus();
    answerInput.select();
  } else {
    pauseForm.hidden = true;
    statusOut.textContent = String(outcome.status);
    const stopped = answers.length > 0 && answers[answers.length - 1] !== 'go';
    statusMeaning.textContent =
        stopped ? `stopped at pause ${outcome.pauses}` : MEANINGS[outcome.status] ?? '';
    setState('ended', 'The run ended.');
  }
}

// A case file through the importer: its summary or refusal as the tool prints it, with its exit
// status; on success the data file goes in the editor, and the case stays beside it for the
// exporter while the editor holds the importer's bytes.
async function importFile(bytes, name, exampleName = OWN_DATA) {
  const previous = {example: examples.value, state: document.body.dataset.state};
  setState('importing', `Importing ${name}…`);
  const options = {tol: $('tol').value.trim() || null, flat: $('flat').checked};
  let outcome;
  try {
    outcome = await importCase(bytes, name, options);
  } catch (e) {
    outcome = {status: null, data: null, stderr: `The importer could not be loaded: ${e.message}`};
  }
  $('import').hidden = false;
  $('import-name').textContent = [
    name, ...(options.flat ? ['--flat'] : []),
    ...(options.tol === null ? [] : ['--tol', options.tol])
  ].join(' ');
  $('import-log').textContent = outcome.stderr;
  const status = $('import-status');
  status.textContent = outcome.status === null ? '' : String(outcome.status);
  status.classList.toggle('failed', outcome.status !== 0);
  $('import-meaning').textContent = outcome.status === null ? 'the importer stopped on a fault' :
                                                              IMPORT_MEANINGS[outcome.status] ?? '';
  if (outcome.data !== null) {
    pauseForm.hidden = true;
    setData(outcome.data, exampleName, false, {name, bytes, data: outcome.data});
    setState('ready', `Imported ${name}: run it.`);
  } else {
    // The editor and the run stay as they were, a pause still waiting for its answer.
    examples.value = previous.example;
    setState(previous.state, `${name} was not imported.`);
  }
  count('imports');
}

// A case file (by its name, or its first function line) or a data file, from the picker or a
// drop.
async function openFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const head = decode(bytes.subarray(0, 4096));
  if (/\.m$/i.test(file.name) || /^\s*function\s+mpc\s*=/m.test(head)) {
    await importFile(bytes, file.name);
    return;
  }
  setData(bytes, exampleOf(bytes));
  setState('ready', `Opened ${file.name}.`);
}

function setDownload(link, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  page.downloadUrls.push(url);
  link.href = url;
  link.removeAttribute('aria-disabled');
}

function clearDownloads() {
  for (const url of page.downloadUrls)
    URL.revokeObjectURL(url);
  page.downloadUrls = [];
  for (const link of Object.values(downloads)) {
    link.removeAttribute('href');
    link.setAttribute('aria-disabled', 'true');
  }
}

// A CSV text as a table: its first row the header; numbers aligned right.
function fillTable(table, bytes) {
  const [header = [], ...rows] = parseCsv(decode(bytes));
  const head = table.createTHead();
  const tr = head.insertRow();
  for (const name of header) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    tr.append(th);
  }
  const body = table.createTBody();
  for (const row of rows) {
    const r = body.insertRow();
    row.forEach((value, i) => {
      const cell = i === 0 ? document.createElement('th') : r.insertCell();
      if (i === 0) {
        cell.scope = 'row';
        r.append(cell);
      }
      cell.textContent = value;
      if (/^-?\d/.test(value))
        cell.className = 'number';
    });
  }
}

// What the exporter makes of a run's results file, without a further click: the tables and
// downloads, then the picture (Graphviz loaded the first time). Shown only when the report
// holds the voltages, that is when the exporter takes it; a later run supersedes this one.
async function showSolution(results, data) {
  const run = ++page.solved;
  const current = () => run === page.solved;
  const caseFile = page.caseFile && sameBytes(page.caseFile.data, data) ? page.caseFile : null;
  let exports = {status: null, stderr: ''};
  if (results !== null) {
    try {
      exports = await exportResults(results, caseFile);
    } catch (e) {
      exports = {status: null, stderr: `The exporter could not be loaded: ${e.message}`};
    }
  }
  if (!current())
    return;
  if (exports.status !== 0) {
    showAnswerCheck($('residual'), $('reference'), null);  // [answer-check hook]
    solution.hidden = true;
    document.body.dataset.solution = 'none';
    count('exports');
    return;
  }
  clearDownloads();
  for (const id of ['buses-table', 'lines-table'])
    $(id).replaceChildren();
  fillTable($('buses-table'), exports.buses);
  fillTable($('lines-table'), exports.lines);
  // [answer-check hook] the residual and Newton's answer; the control runs the data again
  showAnswerCheck($('residual'), $('reference'), JSON.parse(decode(exports.json)), {
    data, tol: page.sweeps?.tol ?? null,
    onRerun: runTighter,
  });
  setDownload(downloads.json, exports.json, 'application/json');
  setDownload(downloads.buses, exports.buses, 'text/csv');
  setDownload(downloads.lines, exports.lines, 'text/csv');
  $('solution-note').textContent = caseFile ?
      `From dbarnode.res, the buses named as in ${caseFile.name}.` :
      'From dbarnode.res.';
  // The last picture stays until this one is drawn, as long as it was on show: the answer
  // after the last pause redraws it.
  if (solution.hidden)
    picture.replaceChildren();
  solution.hidden = false;
  document.body.dataset.solution = 'shown';
  performance.mark('exports-shown');
  pictureNote.textContent = 'Drawing…';
  document.body.dataset.picture = 'drawing';
  count('exports');
  let drawn;
  try {
    drawn = await drawPicture(results, caseFile);
  } catch (e) {
    drawn = {status: null, svg: null, stderr: `Graphviz could not be loaded: ${e.message}`};
  }
  if (!current())
    return;
  if (drawn.status !== 0) {
    picture.replaceChildren();
    pictureNote.textContent = `No picture: ${drawn.stderr.trim()}`;
    document.body.dataset.picture = 'failed';
  } else {
    const svg = new DOMParser().parseFromString(decode(drawn.svg), 'image/svg+xml');
    picture.replaceChildren(document.importNode(svg.documentElement, true));
    setDownload(downloads.svg, drawn.svg, 'image/svg+xml');
    pictureNote.textContent = '';
    document.body.dataset.picture = 'drawn';
    performance.mark('picture-drawn');
  }
  count('pictures');
}

// [answer-check hook] the control's run: the data at the smaller tolerance, every pause answered
function runTighter(bytes) {
  setData(bytes, exampleOf(bytes));
  run(['go', 'go', 'go', 'go']);
}

function answer(text) {
  if (document.body.dataset.state !== 'paused')
    return;
  run([...page.answers, text]);
}

function loadExample(name) {
  const entry = page.examples.find((e) => e.name === name);
  if (!entry)
    return;
  if (entry.case)
    importFile(fromBase64Url(entry.case), entry.file, name);
  else
    setData(fromBase64Url(entry.data), name);
}

// The example whose bytes these are, or OWN_DATA.
function exampleOf(bytes) {
  const text = toBase64Url(bytes);
  return page.examples.find((e) => e.data === text)?.name ?? OWN_DATA;
}

// The fragment's data file and answers: "#data=BASE64URL&answers=go,go". Returns whether it
// held a data file.
function applyFragment() {
  const params = new URLSearchParams(location.hash.slice(1));
  const data = params.has('data') ? fromBase64Url(params.get('data')) : null;
  if (params.has('data') && data === null) {
    setState('ready', 'The address holds no readable data file (base64url expected).');
    return false;
  }
  if (data === null)
    return false;
  setData(data, exampleOf(data), true);
  if (params.has('answers')) {
    const list = params.get('answers');
    run(list === '' ? [] : list.split(','));
  }
  return true;
}

function fillExamples() {
  const own = new Option('— your own data —', OWN_DATA);
  examples.add(own);
  const groups = new Map();
  for (const e of page.examples) {
    if (!groups.has(e.group)) {
      const group = document.createElement('optgroup');
      group.label = e.group;
      groups.set(e.group, group);
      examples.append(group);
    }
    groups.get(e.group).append(new Option(e.title, e.name));
  }
}

async function start() {
  try {
    const [program, index] = await Promise.all([
      loadProgram('loadflow.wasm'),
      fetch('examples.json').then((r) => {
        if (!r.ok)
          throw new Error(`examples.json: ${r.status}`);
        return r.json();
      }),
    ]);
    page.program = program;
    page.examples = index;
  } catch (e) {
    setState('failed', `The program could not be loaded: ${e.message}`);
    return;
  }
  fillExamples();
  runButton.disabled = false;
  setState('ready', 'Ready.');
  if (!applyFragment())
    loadExample(DEFAULT_EXAMPLE);
  // For the benchmark: from the navigation to a page ready to run.
  document.body.dataset.readyMs = performance.now().toFixed(1);
}

editor.addEventListener('input', () => {
  page.data = new TextEncoder().encode(editor.value);
  examples.value = exampleOf(page.data);
  keepFragment();
  abandonRun();
});
editor.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    run([]);
  }
});
examples.addEventListener('change', () => {
  if (examples.value !== OWN_DATA)
    loadExample(examples.value);
});
runButton.addEventListener('click', () => run([]));
$('go').addEventListener('click', () => answer('go'));
$('stop').addEventListener('click', () => answer('stop'));
pauseForm.addEventListener('submit', (event) => {
  event.preventDefault();
  answer(answerInput.value);
});
resultsLink.addEventListener('click', (event) => {
  if (!resultsLink.href)
    event.preventDefault();
});
fileInput.addEventListener('change', () => {
  const [file] = fileInput.files;
  if (file)
    openFile(file).finally(() => (fileInput.value = ''));
});
// A file dropped anywhere on the data file's section.
dataSection.addEventListener('dragover', (event) => {
  if (![...event.dataTransfer.types].includes('Files'))
    return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
  dataSection.classList.add('dropping');
});
dataSection.addEventListener('dragleave', (event) => {
  if (!dataSection.contains(event.relatedTarget))
    dataSection.classList.remove('dropping');
});
dataSection.addEventListener('drop', (event) => {
  dataSection.classList.remove('dropping');
  const [file] = event.dataTransfer.files;
  if (!file)
    return;
  event.preventDefault();
  openFile(file);
});
busSelect.addEventListener('change', redraw);
// Drawn at the pane's width, so that the text keeps its size: again when the width changes.
new ResizeObserver(() => {
  if (plots.box.clientWidth !== page.plotWidth)
    redraw();
}).observe(plots.box);
window.addEventListener('hashchange', () => {
  if (location.hash !== page.writtenHash)
    applyFragment();
});

start();
