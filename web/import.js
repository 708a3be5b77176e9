// Files into the editor: a case file through the importer (its summary or refusal, and its exit
// status, beside the editor; on success the data file in the editor, the case kept beside it
// for the exporter), any other file as it is.

import {IMPORT_MEANINGS} from './meanings.js';
import {count, setData, state, update} from './state.js';
import {importCase} from './tools.js';

const $ = (id) => document.getElementById(id);
const decode = (bytes) => new TextDecoder().decode(bytes);

// `example`: the menu's name for the case, when it is one of its examples.
export async function importFile(bytes, name, example = '') {
  const before = {phase: state.phase, note: state.note, example: state.example};
  const ticket = state.ticket;
  const options = {tol: $('tol').value.trim() || null, flat: $('flat').checked};
  const args = [...(options.flat ? ['--flat'] : []), ...(options.tol === null ? [] : ['--tol', options.tol])];
  update({phase: 'importing', note: name});
  let outcome;
  try {
    outcome = await importCase(bytes, name, options);
  } catch (e) {
    outcome = {status: null, data: null, stderr: `The importer could not be loaded: ${e.message}`};
  }
  // Newer data or a run since: this import is not theirs.
  if (state.ticket !== ticket) {
    count('imports');
    return;
  }
  const imported = {name, args, status: outcome.status, stderr: outcome.stderr};
  if (outcome.data !== null) {
    update({imported});
    setData(outcome.data, {example, caseFile: {name, bytes, data: outcome.data}, note: `Imported ${name}.`});
  } else {
    // The editor and the run stay as they were, a pause still waiting for its answer.
    update({...before, imported, note: `${name} was not imported.`});
  }
  count('imports');
}

// A case file (by its name, or its first function line) or a data file, from the picker or a
// drop. `exampleOf` names the example whose bytes a data file is.
export async function openFile(file, exampleOf) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const head = decode(bytes.subarray(0, 4096));
  if (/\.m$/i.test(file.name) || /^\s*function\s+mpc\s*=/m.test(head)) {
    await importFile(bytes, file.name);
    return;
  }
  setData(bytes, {example: exampleOf(bytes), note: `Opened ${file.name}.`});
}

let shown;

// The last import's pane: shown while the editor holds what it wrote, or after a refusal.
export function showImport(s) {
  const pane = $('import');
  const imported = s.imported;
  pane.hidden = imported === null;
  if (imported === shown || imported === null)
    return;
  shown = imported;
  $('import-name').textContent = [imported.name, ...imported.args].join(' ');
  $('import-log').textContent = imported.stderr;
  const status = $('import-status');
  status.textContent = imported.status === null ? '' : String(imported.status);
  status.classList.toggle('failed', imported.status !== 0);
  $('import-meaning').textContent = imported.status === null ?
      'the importer stopped on a fault' :
      IMPORT_MEANINGS[imported.status] ?? '';
}
