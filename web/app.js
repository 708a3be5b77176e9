// The page: the controls wired to the state (state.js) and the panes drawn from it. Each concern
// is a module of its own: the run and its panes (run.js), files and the importer (import.js),
// the solution and tables (solution.js, tables.js), the convergence plots (convergence.js), the
// "How good is this answer?" panel (quality.js), the link (link.js), the WASI layer (wasi.js).

import {answerCheck} from './answer_check.js';
import {compileModule, fileBytes} from './assets.js';
import {fromBase64Url, toBase64Url} from './base64url.js';
import {showConvergence, watchPlots} from './convergence.js';
import {menuOf} from './examples.js';
import {importFile, openFile, showImport} from './import.js';
import {fragmentOf, readFragment} from './link.js';
import {addQualityRenderer, showQuality} from './quality.js';
import {answer, run, setProgram, showRun, showStatus} from './run.js';
import {showSolution} from './solution.js';
import {setData, state, update, watch} from './state.js';

const $ = (id) => document.getElementById(id);
const DEFAULT_EXAMPLE = 'three-bus';

let examples = [];
let writtenHash = null;  // the fragment this page wrote last, told apart from a new link

// The example whose bytes these are, or ''.
function exampleOf(bytes) {
  const text = toBase64Url(bytes);
  return examples.find((e) => e.data === text)?.name ?? '';
}

function loadExample(name) {
  const entry = examples.find((e) => e.name === name);
  if (!entry)
    return;
  if (entry.case)
    importFile(fromBase64Url(entry.case), entry.file, name);
  else
    setData(fromBase64Url(entry.data), {example: name});
}

// The fragment's data file and answers. A link whose data cannot be read keeps its address and
// leaves the editor empty, with the reason.
function applyFragment() {
  const link = readFragment(location.hash);
  if (link.unreadable) {
    fromLink = true;
    setData(new Uint8Array(0), {
      note: 'The address holds data that cannot be read (base64url expected): the editor is empty.'
    });
    return true;
  }
  if (link.data === null)
    return false;
  fromLink = true;
  setData(link.data, {example: exampleOf(link.data)});
  if (link.answers !== null)
    run(link.answers);
  return true;
}

// The editor, the menu and the address follow the data. The address stays as it came while
// it holds them (a link with its answers, or one that cannot be read); the editor is not
// rewritten under the typing that changed the data.
let shownData = null;
let fromLink = false;
let typed = false;
function showData(s) {
  if (s.data === shownData || s.data === null)
    return;
  shownData = s.data;
  const text = new TextDecoder().decode(s.data);
  if (!typed)
    $('data').value = text;
  $('print-data').textContent = text;
  typed = false;
  $('example').value = s.example;
  if (fromLink) {
    fromLink = false;
    writtenHash = location.hash;
    return;
  }
  const hash = fragmentOf(s.data);
  writtenHash = hash;
  if (location.hash !== hash)
    history.replaceState(null, '', hash);
}

function fillExamples() {
  const menu = $('example');
  menu.add(new Option('— your own data —', ''));
  for (const {label, entries} of menuOf(examples)) {
    const group = document.createElement('optgroup');
    group.label = label;
    for (const e of entries)
      group.append(new Option(e.title, e.name));
    menu.append(group);
  }
}

async function start() {
  try {
    const [program, index] = await Promise.all([
      compileModule('loadflow.wasm'),
      fileBytes('examples.json').then((bytes) => JSON.parse(new TextDecoder().decode(bytes))),
    ]);
    setProgram(program);
    examples = index;
  } catch (e) {
    update({phase: 'failed', note: e.message});
    return;
  }
  fillExamples();
  update({phase: 'ready'});
  if (!applyFragment())
    loadExample(DEFAULT_EXAMPLE);
  // For the benchmark: from the navigation to a page ready to run.
  document.body.dataset.readyMs = performance.now().toFixed(1);
}

addQualityRenderer(answerCheck);
for (const view of [showStatus, showData, showImport, showRun, showConvergence, showSolution, showQuality])
  watch(view);
watchPlots();

const editor = $('data');
editor.addEventListener('input', () => {
  const data = new TextEncoder().encode(editor.value);
  typed = true;
  // The case stays beside its data: the exporter takes it only while they are unedited.
  setData(data, {example: exampleOf(data), caseFile: state.caseFile});
});
editor.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    run([]);
  }
});
$('example').addEventListener('change', () => {
  if ($('example').value !== '')
    loadExample($('example').value);
});
$('run').addEventListener('click', () => run([]));
$('go').addEventListener('click', () => answer('go'));
$('stop').addEventListener('click', () => answer('stop'));
$('pause').addEventListener('submit', (event) => {
  event.preventDefault();
  answer($('answer').value);
});
$('results').addEventListener('click', (event) => {
  if (!$('results').href)
    event.preventDefault();
});
const fileInput = $('file');
fileInput.addEventListener('change', () => {
  const [file] = fileInput.files;
  if (file)
    openFile(file, exampleOf).finally(() => (fileInput.value = ''));
});
// A file dropped anywhere on the data file's section.
const dataSection = document.querySelector('section.data');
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
  openFile(file, exampleOf);
});
window.addEventListener('hashchange', () => {
  if (location.hash !== writtenHash)
    applyFragment();
});

start();
