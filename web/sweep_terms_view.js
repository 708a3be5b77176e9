// Every term of one sweep, as the program formed it, in the element #sweep-terms: a sweep and a
// bus chosen by their controls or from the keyboard (← → the sweep, ↑ ↓ the bus, Home and End
// the first and last sweep), each value beside its formula, the sweep's measure against the
// tolerance, and the sweep's terms as CSV. The address's "&sweep=K&bus=I" opens that step. The
// values come from the program's own record (sweep_terms.js), asked for by running it again on
// the same data: a run is deterministic.

import {toBase64Url} from './base64url.js';
import {make} from './element.js';
import {busSteps, complex7, goesOn, measureSteps, runTerms, sig7, termsCsv, typeName} from './sweep_terms.js';

const states = new WeakMap();  // container -> its state

// The step the address asks for: {sweep, bus}, each a positive integer or null.
export function stepFromFragment(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ''));
  const number = (name) => {
    const text = params.get(name);
    return text !== null && /^[1-9]\d{0,5}$/.test(text) ? Number(text) : null;
  };
  return {sweep: number('sweep'), bus: number('bus')};
}

// The fragment with the step set in it, the rest kept as it is.
export function fragmentWithStep(hash, sweep, bus) {
  const kept =
      hash.replace(/^#/, '').split('&').filter((p) => p !== '' && !/^(sweep|bus)=/.test(p));
  return '#' + [...kept, `sweep=${sweep}`, `bus=${bus}`].join('&');
}

// A formula's markup (_{...} a subscript, ^{...} a superscript) as nodes.
export function formulaNodes(formula) {
  const nodes = [];
  const pattern = /([_^])\{([^}]*)\}/g;
  let at = 0;
  for (const m of formula.matchAll(pattern)) {
    if (m.index > at)
      nodes.push(document.createTextNode(formula.slice(at, m.index)));
    nodes.push(make(m[1] === '_' ? 'sub' : 'sup', {text: m[2]}));
    at = m.index + m[0].length;
  }
  if (at < formula.length)
    nodes.push(document.createTextNode(formula.slice(at)));
  return nodes;
}

const valueText = (value) => (typeof value === 'number' ? sig7(value) : complex7(value));

function stepsTable(caption, steps, highlight) {
  const table = make('table', {class: 'terms'});
  table.append(make('caption', {text: caption}));
  const head = table.createTHead().insertRow();
  for (const name of ['term', 'formula', 'value'])
    head.append(make('th', {scope: 'col', text: name}));
  const body = table.createTBody();
  for (const step of steps) {
    const row = body.insertRow();
    row.dataset.key = step.key;
    if (highlight.includes(step.key))
      row.className = 'result';
    row.append(make('th', {scope: 'row', text: step.what}));
    row.insertCell().append(...formulaNodes(step.formula));
    const cell = row.insertCell();
    cell.className = 'number';
    cell.textContent = valueText(step.value);
  }
  return table;
}

// The panel's fixed parts, made once.
function skeleton(container) {
  container.replaceChildren();
  const ui = {
    heading: make('h3', {id: 'terms-heading', text: 'Every term of a sweep'}),
    note: make('p', {class: 'hint', id: 'terms-note'}),
    controls: make('div', {class: 'terms-controls row'}),
    sweep:
        make('input', {id: 'terms-sweep', type: 'number', min: 1, step: 1, inputmode: 'numeric'}),
    of: make('span', {id: 'terms-of'}),
    previous: make(
        'button',
        {type: 'button', id: 'terms-previous', 'aria-label': 'previous sweep', text: '←'}),
    next: make('button', {type: 'button', id: 'terms-next', 'aria-label': 'next sweep', text: '→'}),
    bus: make('select', {id: 'terms-bus'}),
    csv: make('a', {id: 'terms-csv', class: 'download'}),
    link: make('a', {id: 'terms-link', text: 'link to this step'}),
    status: make('p', {id: 'terms-status', class: 'terms-status', 'aria-live': 'polite'}),
    tables: make('div', {
      id: 'terms-tables',
      class: 'terms-tables',
      tabindex: 0,
      role: 'region',
      'aria-labelledby': 'terms-status'
    }),
    keys: make('p', {class: 'hint', id: 'terms-keys'}),
  };
  ui.controls.append(make('label', {for: 'terms-sweep', text: 'Sweep'
                     }), ui.sweep, ui.of, ui.previous, ui.next, make('label', {for: 'terms-bus', text: 'Bus'
                     }), ui.bus, ui.csv, ui.link);
  ui.keys.append(
      'Keys: ', make('kbd', {text: '←'}), ' ', make('kbd', {text: '→'}), ' the sweep, ',
      make('kbd', {text: '↑'}), ' ', make('kbd', {text: '↓'}), ' the bus, ',
      make('kbd', {text: 'Home'}), ' ', make('kbd', {text: 'End'}), ' the first and last sweep.');
  container.append(ui.heading, ui.note, ui.controls, ui.status, ui.tables, ui.keys);
  container.setAttribute('aria-labelledby', 'terms-heading');
  return ui;
}

function count(name) {
  document.body.dataset[name] = String(Number(document.body.dataset[name] ?? 0) + 1);
}

// Shows the step (sweep, bus) of the state: the record of that sweep from the cache or a run.
async function show(state, sweep, bus, {fromUser = false} = {}) {
  const {ui} = state;
  sweep = Math.min(Math.max(1, sweep), state.sweeps);
  const token = ++state.token;
  let record = state.records.get(sweep);
  if (!record) {
    ui.status.textContent = `Running to sweep ${sweep}…`;
    record = await runTerms(state.program, state.data, sweep, 0);
    if (token !== state.token)
      return;
    if (record)
      state.records.set(sweep, record);
  }
  if (!record || !record.made || record.buses.length === 0) {
    ui.tables.replaceChildren();
    ui.status.textContent = `The program made no record of sweep ${sweep}.`;
    count('terms');
    return;
  }
  const swept = record.buses.map((b) => b.bus);
  if (!swept.includes(bus))
    bus = swept[0];
  state.sweep = sweep;
  state.bus = bus;
  const entry = record.buses.find((b) => b.bus === bus);

  ui.sweep.max = String(state.sweeps);
  ui.sweep.value = String(sweep);
  ui.of.textContent = `of ${state.sweeps}`;
  ui.previous.disabled = sweep <= 1;
  ui.next.disabled = sweep >= state.sweeps;
  if (ui.bus.dataset.buses !== swept.join(',')) {
    ui.bus.replaceChildren(...record.buses.map(
        (b) => new Option(`bus ${b.bus} (${typeName(b.type)})`, String(b.bus))));
    ui.bus.dataset.buses = swept.join(',');
  }
  ui.bus.value = String(bus);

  if (state.csvUrl)
    URL.revokeObjectURL(state.csvUrl);
  state.csvUrl = URL.createObjectURL(new Blob([termsCsv(record)], {type: 'text/csv'}));
  ui.csv.href = state.csvUrl;
  ui.csv.download = `sweep-${sweep}.csv`;
  ui.csv.textContent = `sweep-${sweep}.csv`;
  // The panel shows with a solution: the link's run answers every pause.
  ui.link.href =
      fragmentWithStep(`#data=${toBase64Url(state.data)}&answers=go,go,go,go`, sweep, bus);

  const regulated = entry.regulated !== null;
  ui.status.textContent = `Sweep ${sweep} of ${state.sweeps}, bus ${bus} (${
      typeName(entry.type)}): its new voltage from ${
      sweep === 1 ? 'the initial voltages' : `the voltages after sweep ${sweep - 1}`}.`;
  const verdict = make('p', {class: 'terms-verdict', id: 'terms-verdict'});
  verdict.append(
      ...formulaNodes(
          `ε = ${sig7(record.err)} ${goesOn(record) ? '>' : '≤'} tol = ${sig7(record.tol)}`),
      goesOn(record)               ? ': the sweeps go on.' :
          Number.isNaN(record.err) ? ': not a number, so the iteration ends here.' :
                                     ': the iteration ends after this sweep.');
  ui.tables.replaceChildren(
      stepsTable(
          `Bus ${bus}, sweep ${sweep}`, busSteps(record, entry), regulated ? ['v-scaled'] : ['v']),
      stepsTable(`The measure of sweep ${sweep}`, measureSteps(record), ['err']), verdict);
  if (fromUser)
    history.replaceState(null, '', fragmentWithStep(location.hash, sweep, bus));
  state.container.dataset.step = `${sweep},${bus}`;
  performance.mark('terms-shown');  // for the benchmark
  count('terms');
}

function wire(state) {
  const {ui} = state;
  const go = (sweep, bus) => show(state, sweep, bus, {fromUser: true});
  const busAt = (offset) => {
    const list = ui.bus.dataset.buses.split(',').map(Number);
    const at = list.indexOf(state.bus);
    return list[Math.min(Math.max(0, at + offset), list.length - 1)];
  };
  ui.previous.addEventListener('click', () => go(state.sweep - 1, state.bus));
  ui.next.addEventListener('click', () => go(state.sweep + 1, state.bus));
  ui.sweep.addEventListener('change', () => {
    const k = Number(ui.sweep.value);
    if (Number.isInteger(k) && k >= 1)
      go(k, state.bus);
    else
      ui.sweep.value = String(state.sweep);
  });
  ui.bus.addEventListener('change', () => go(state.sweep, Number(ui.bus.value)));
  // A new address (a link pasted) names its own step for the run it starts.
  window.addEventListener('hashchange', () => (state.fromAddress = true));
  state.container.addEventListener('keydown', (event) => {
    // The fields keep their own keys.
    if (event.target.closest('input, select, textarea') || event.altKey || event.ctrlKey ||
        event.metaKey)
      return;
    const moves = {
      ArrowLeft: () => go(state.sweep - 1, state.bus),
      ArrowRight: () => go(state.sweep + 1, state.bus),
      ArrowUp: () => go(state.sweep, busAt(-1)),
      ArrowDown: () => go(state.sweep, busAt(1)),
      Home: () => go(1, state.bus),
      End: () => go(state.sweeps, state.bus),
    };
    if (moves[event.key]) {
      event.preventDefault();
      moves[event.key]();
    }
  });
}

// Fills `element` for a run: `program` the compiled loadflow.wasm, `data` the data file's bytes
// the run had, `sweeps` its parsed sweeps.bin (convergence.js) or null. A run without a sweep
// leaves a sentence. The step shown: the address's, else the one shown before while the new run
// has it, else the first sweep's first swept bus.
export async function showSweepTerms(element, {program, data, sweeps}) {
  let state = states.get(element);
  if (!state) {
    state = {
      container: element,
      ui: skeleton(element),
      token: 0,
      records: new Map(),
      sweep: 1,
      bus: 0,
      csvUrl: null,
      fromAddress: true
    };
    states.set(element, state);
    wire(state);
  }
  const {ui} = state;
  // The panel empties its containers for every solution: the same controls go back in.
  if (ui.heading.parentNode !== element)
    element.append(ui.heading, ui.note, ui.controls, ui.status, ui.tables, ui.keys);
  const n = sweeps ? sweeps.k.length : 0;
  if (state.data !== data || state.program !== program)
    state.records = new Map();
  Object.assign(state, {program, data, sweeps: n});
  element.hidden = false;
  const present = n > 0 && program;
  ui.controls.hidden = !present;
  ui.tables.hidden = !present;
  ui.keys.hidden = !present;
  if (!present) {
    ++state.token;
    ui.tables.replaceChildren();
    ui.status.textContent = sweeps ? 'No sweep was made: there are no terms to show.' :
                                     'The terms of a sweep show once a run has made its sweeps.';
    count('terms');
    return;
  }
  ui.note.textContent = 'The values are the program\'s own floats, recorded as it formed them, ' +
      'with seven significant digits; the CSV holds each one exactly.';
  let {sweep, bus} = state;
  if (state.fromAddress) {
    const asked = stepFromFragment(location.hash);
    sweep = asked.sweep ?? sweep;
    bus = asked.bus ?? bus;
    state.fromAddress = false;
  }
  await show(state, sweep > n ? 1 : sweep, bus);
}
