// Solution: what the exporter makes of a run's results file, without a further click: the
// tables and downloads, what the tools said, then the picture (Graphviz loaded the first time).
// Only when the report holds the voltages, that is when the exporter takes it.

import {count, current, state, update} from './state.js';
import {numeric, readTable} from './tables.js';
import {drawPicture, exportResults} from './tools.js';

const $ = (id) => document.getElementById(id);
const decode = (bytes) => new TextDecoder().decode(bytes);
const sameBytes = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

// The exports and then the picture of run `ticket`'s results; dropped once newer work began.
export async function solve(ticket, results, data) {
  const caseFile = state.caseFile && sameBytes(state.caseFile.data, data) ? state.caseFile : null;
  let exports;
  try {
    exports = await exportResults(results, caseFile, data);
  } catch (e) {
    exports = {status: null, stderr: `The exporter could not be loaded: ${e.message}`};
  }
  if (!current(ticket))
    return;
  if (exports.status !== 0) {
    update({solution: {none: true}});
    count('exports');
    return;
  }
  exports.caseFile = caseFile;
  // The last picture stays on show until this one is drawn.
  update({solution: {exports, picture: state.solution?.picture ?? null, drawing: true}});
  performance.mark('exports-shown');
  count('exports');
  let picture;
  try {
    picture = await drawPicture(results, caseFile);
  } catch (e) {
    picture = {status: null, svg: null, stderr: `Graphviz could not be loaded: ${e.message}`};
  }
  if (!current(ticket))
    return;
  update({solution: {exports, picture, drawing: false}});
  if (picture.status === 0)
    performance.mark('picture-drawn');
  count('pictures');
}

// A CSV text as a table: headings in words, the CSV's names as their titles; the first column
// heads its rows; numbers aligned right.
function fillTable(table, bytes) {
  table.replaceChildren();
  const {columns, rows} = readTable(decode(bytes));
  const tr = table.createTHead().insertRow();
  for (const {name, heading} of columns) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.title = name;
    th.textContent = heading;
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
      if (numeric(value))
        cell.className = 'number';
    });
  }
}

const urls = [];

function setDownload(id, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  urls.push(url);
  $(id).href = url;
  $(id).removeAttribute('aria-disabled');
}

function clearDownloads() {
  for (const url of urls.splice(0))
    URL.revokeObjectURL(url);
  for (const id of ['download-json', 'download-buses', 'download-lines', 'download-svg']) {
    $(id).removeAttribute('href');
    $(id).setAttribute('aria-disabled', 'true');
  }
}

let shownExports;
let shownPicture;

// The solution's section, drawn from the state.
export function showSolution(s) {
  const solution = s.solution;
  const exports = solution?.exports ?? null;
  $('solution').hidden = exports === null;
  document.body.dataset.solution = exports ? 'shown' : solution?.none ? 'none' : '';
  if (exports !== shownExports) {
    shownExports = exports;
    clearDownloads();
    if (exports === null) {
      for (const id of ['buses-table', 'lines-table', 'picture', 'tool-messages'])
        $(id).replaceChildren();
      shownPicture = null;
    } else {
      fillTable($('buses-table'), exports.buses);
      fillTable($('lines-table'), exports.lines);
      setDownload('download-json', exports.json, 'application/json');
      setDownload('download-buses', exports.buses, 'text/csv');
      setDownload('download-lines', exports.lines, 'text/csv');
      $('solution-note').textContent = exports.caseFile ?
          `From dbarnode.res, the buses named as in ${exports.caseFile.name}.` :
          'From dbarnode.res.';
      // What the tools said of this network: the importer's summary, the exporter's warnings.
      const said = [];
      if (exports.caseFile && s.imported?.stderr)
        said.push(`loadflow-import ${s.imported.name}\n${s.imported.stderr}`);
      if (exports.stderr)
        said.push(exports.stderr);
      $('tool-messages').textContent = said.join('\n');
      $('tool-messages-box').hidden = said.length === 0;
    }
  }
  if (exports === null)
    return;
  const picture = solution.picture;
  document.body.dataset.picture =
      solution.drawing ? 'drawing' : picture?.status === 0 ? 'drawn' : 'failed';
  $('picture-note').textContent = solution.drawing ? 'Drawing…' :
      picture.status === 0                         ? '' :
                                                     `No picture: ${picture.stderr.trim()}`;
  if (picture === shownPicture)
    return;
  shownPicture = picture;
  if (picture?.status === 0) {
    const svg = new DOMParser().parseFromString(decode(picture.svg), 'image/svg+xml');
    $('picture').replaceChildren(document.importNode(svg.documentElement, true));
    setDownload('download-svg', picture.svg, 'image/svg+xml');
  } else if (!solution.drawing) {
    $('picture').replaceChildren();
  }
}
