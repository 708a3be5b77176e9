// "How good is this answer?": from the exporter's JSON, the residual of every bus (the powers
// its data give against those the solution implies, the largest in bold) in #residual, and
// Newton's answer of the same network beside the Gauss answer in #reference; and one control
// that runs the same data again at a tolerance a hundred times smaller. What the JSON lacks is
// said in a plain sentence, never guessed.

import {make} from './element.js';

const isNumber = (x) => typeof x === 'number' && Number.isFinite(x);
const minus = (text) => text.replace(/^-/, '−');
// A figure as the exporter's tables give it: four decimals for powers.
export const mw = (x) => (isNumber(x) ? minus(x.toFixed(4)) : '—');
// A small per-unit or degree difference: three significant digits, a power of ten below 1e-3.
export const small = (x) => {
  if (!isNumber(x))
    return '—';
  const a = Math.abs(x);
  return minus(
      a !== 0 && (a < 1e-3 || a >= 1e5) ? x.toExponential(2) : String(Number(x.toPrecision(3))));
};

// The residual of each bus: [{bus, type, p, q}] with null where the bus type fixes nothing (or
// the JSON has no such field), and the buses of the largest |p| and |q|.
export function residuals(json) {
  const buses = Array.isArray(json?.buses) ? json.buses : [];
  const rows = buses.map((b) => ({
                           bus: b.bus,
                           caseBus: b.case_bus ?? null,
                           type: b.type ?? '',
                           present: b.mismatch !== undefined,
                           p: isNumber(b.mismatch?.p_mw) ? b.mismatch.p_mw : null,
                           q: isNumber(b.mismatch?.q_mvar) ? b.mismatch.q_mvar : null,
                         }));
  const largest = (key) => rows.reduce(
      (best, r) =>
          (r[key] !== null && (best === null || Math.abs(r[key]) > Math.abs(best[key])) ? r : best),
      null);
  return {rows, known: rows.some((r) => r.present), p: largest('p'), q: largest('q')};
}

// The data file with its tolerance (the header's third value) a hundred times smaller, or null
// where the header is not plain enough to change safely: a repeat count, a null value or a slash
// before it, or a value that is not the tolerance the run had (`tol`, the float it read).
export function tighterTolerance(bytes, tol) {
  // One character per byte, whatever the encoding: the bytes go back as they came.
  const text = Array.from(bytes, (b) => String.fromCharCode(b)).join('');
  const token = /[^\s,]+/g;
  let m;
  let at = 0;
  for (let item = 1; item <= 3; item++) {
    token.lastIndex = at;
    const between = text.slice(at, (m = token.exec(text)) ? m.index : text.length);
    if (m === null || (between.match(/,/g) ?? []).length > (item === 1 ? 0 : 1) ||
        /[*/'"(]/.test(m[0]))
      return null;
    at = m.index + m[0].length;
  }
  const value = Number(m[0]);
  if (!/^[+]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(m[0]) || !(value > 0) ||
      Math.fround(value) !== tol)
    return null;
  const smaller = String(Number((value / 100).toPrecision(7)));
  const out = text.slice(0, m.index) + smaller + text.slice(at);
  return {bytes: Uint8Array.from(out, (c) => c.charCodeAt(0)), tol: smaller, was: m[0]};
}

function residualPart(element, json) {
  const {rows, known, p, q} = residuals(json);
  if (!known) {
    element.replaceChildren(
        make('h3', {text: 'The residual'}),
        make('p', {text: 'This exporter gives no residual of the buses\' powers.'}));
    return null;
  }
  const table = make('table', {class: 'residual'});
  table.append(make('caption', {text: 'What the answer misses of each bus\'s data'}));
  const head = table.createTHead().insertRow();
  for (const name of ['bus', 'type', 'ΔP (MW)', 'ΔQ (Mvar)'])
    head.append(make('th', {scope: 'col', text: name}));
  const body = table.createTBody();
  for (const r of rows) {
    const row = body.insertRow();
    row.append(make(
        'th',
        {scope: 'row', text: r.caseBus === null ? String(r.bus) : `${r.bus} (${r.caseBus})`}));
    row.insertCell().textContent = r.type;
    for (const key of ['p', 'q']) {
      const cell = row.insertCell();
      cell.className = 'number';
      const text = mw(r[key]);
      if (r[key] === null)
        cell.title = r.type === 'slack' ? 'the solution decides the slack bus\'s powers' :
                                          'the solution decides this power';
      const best = key === 'p' ? p : q;
      if (best !== null && r === best && r[key] !== 0)
        cell.append(make('strong', {text}));
      else
        cell.textContent = text;
    }
  }
  const parts = [];
  if (p)
    parts.push(`${mw(Math.abs(p.p))} MW (bus ${p.bus})`);
  if (q)
    parts.push(`${mw(Math.abs(q.q))} Mvar (bus ${q.bus})`);
  const summary = make('p', {id: 'residual-summary'});
  summary.textContent = parts.length ?
      `The answer meets its data's powers to ${parts.join(' and ')}. The tolerance bounds the ` +
          'change of the voltages in the last sweep, not the powers.' :
      'No bus has a power that its data fix.';
  element.replaceChildren(
      make('h3', {text: 'The residual'}), summary,
      make(
          'div',
          {class: 'table-box', role: 'region', tabindex: 0, 'aria-label': 'The residual per bus'},
          table));
  return {p, q};
}

// The largest difference of one kind ('vm' in pu, 'va' in degrees) of the Gauss answer from
// Newton's, as {value, bus}, from the exporter's {vm: {pu, bus}, va: {deg, bus}}; null if absent.
function largestDifference(diff, kind) {
  const entry = diff?.[kind];
  const value = entry?.[kind === 'vm' ? 'pu' : 'deg'];
  return isNumber(value) ? {value, bus: entry.bus ?? null} : null;
}

function referencePart(element, json) {
  const ref = json?.reference;
  const heading = make('h3', {text: 'Newton\'s answer of the same network'});
  if (!ref || typeof ref !== 'object') {
    element.replaceChildren(
        heading, make('p', {
          text: 'No reference answer came with this export: the exporter gives none here.'
        }));
    return;
  }
  const method = typeof ref.method === 'string' ? ref.method : 'Newton-Raphson, double precision';
  // The largest mismatch before each iteration and after the last.
  const steps = (Array.isArray(ref.largest_mismatch_pu) ? ref.largest_mismatch_pu : []).filter(isNumber);
  const buses = Array.isArray(ref.buses) ? ref.buses : [];
  const failed = ref.converged !== true;
  const parts = [heading];
  const from = ref.network_from === 'data file' ?
      `the data file${typeof ref.data_file === 'string' ? ` ${ref.data_file}` : ''}` :
      ref.network_from === 'report echo' ? 'the report\'s echo, at its printed digits' : null;
  if (failed) {
    parts.push(make('p', {
      class: 'reference-failed',
      text: `Newton's method did not converge${
                isNumber(ref.iterations) ? ` in ${ref.iterations} iterations` : ''}: it gives no answer.` +
          (typeof ref.failure === 'string' ? ` ${ref.failure}` : '')
    }));
  } else {
    parts.push(make('p', {
      id: 'reference-summary',
      text: `${method}${from === null ? '' : `, the network read from ${from}`}: ` +
          (isNumber(ref.iterations) ?
               `${ref.iterations} iteration${ref.iterations === 1 ? '' : 's'}, the largest ` +
                   `mismatch going ${steps.map((x) => small(x)).join(', ')} pu.` :
               'its iterations are not given.')
    }));
    const vm = largestDifference(ref.difference, 'vm');
    const va = largestDifference(ref.difference, 'va');
    const said = [];
    if (vm)
      said.push(`${small(vm.value)} pu in magnitude${vm.bus === null ? '' : ` (bus ${vm.bus})`}`);
    if (va)
      said.push(`${small(va.value)}° in angle${va.bus === null ? '' : ` (bus ${va.bus})`}`);
    parts.push(make('p', {
      id: 'reference-differences',
      text: said.length ? `The Gauss answer differs from it by at most ${said.join(' and ')}.` :
                          'The differences of the Gauss answer from it are not given.'
    }));
    if (buses.length) {
      const gauss = new Map((json.buses ?? []).map((b) => [b.bus, b]));
      const table = make('table', {class: 'reference'});
      table.append(make('caption', {text: 'The two answers, bus by bus'}));
      const head = table.createTHead().insertRow();
      for (const name
               of ['bus', '|V| Newton (pu)', 'angle Newton (°)', '|V| Gauss (pu)',
                   'angle Gauss (°)'])
        head.append(make('th', {scope: 'col', text: name}));
      const body = table.createTBody();
      for (const b of buses) {
        const row = body.insertRow();
        row.append(make('th', {scope: 'row', text: String(b.bus)}));
        const g = gauss.get(b.bus) ?? {};
        for (const [x, digits] of [[b.vm_pu, 6], [b.va_deg, 4], [g.vm_pu, 5], [g.va_deg, 3]]) {
          const cell = row.insertCell();
          cell.className = 'number';
          cell.textContent = isNumber(x) ? minus(x.toFixed(digits)) : '—';
        }
      }
      parts.push(make(
          'div', {
            class: 'table-box',
            role: 'region',
            tabindex: 0,
            'aria-label': 'Newton\'s answer and the Gauss answer'
          },
          table));
    }
  }
  element.replaceChildren(...parts);
}

const last = new WeakMap();  // the #residual element -> what the run before the control showed

// Fills `residual` and `reference` from the exporter's JSON (the parsed object, or null for a
// run whose report holds no voltages: both then say so). `data` the data file's bytes and `tol`
// the tolerance the run read (sweeps.bin's): with `onRerun(bytes)` given, a button runs the data
// again at a tolerance a hundred times smaller.
export function showAnswerCheck(
    residual, reference, json, {data = null, tol = null, onRerun = null} = {}) {
  if (!json) {
    residual.replaceChildren(make('p', {
      text: 'The residual and Newton\'s answer show once the exporter takes the run\'s report: ' +
          'a run that goes on past its pauses.'
    }));
    reference.replaceChildren();
    return;
  }
  const found = residualPart(residual, json);
  const sweeps = json.run?.sweeps;
  const before = last.get(residual);
  last.delete(residual);
  if (before && found) {
    const now =
        [
          found.p ? `${mw(Math.abs(found.p.p))} MW` : null,
          found.q ? `${mw(Math.abs(found.q.q))} Mvar` : null
        ].filter(Boolean)
            .join(' and ');
    residual.append(make('p', {
      id: 'residual-compared',
      text: `At the tolerance ${before.tol}: ${before.sweeps} sweeps, the powers met to ${
          before.now}. At ${before.smaller}: ${sweeps} sweeps, to ${now}.`
    }));
  }
  if (data && tol !== null && onRerun) {
    const tighter = tighterTolerance(data, tol);
    if (tighter) {
      const button = make('button', {
        type: 'button',
        id: 'tighter',
        text: `Run again at the tolerance ${tighter.tol} (a hundred times smaller)`
      });
      button.addEventListener('click', () => {
        last.set(residual, {
          tol: tighter.was,
          smaller: tighter.tol,
          sweeps,
          now: [
            found?.p ? `${mw(Math.abs(found.p.p))} MW` : null,
            found?.q ? `${mw(Math.abs(found.q.q))} Mvar` : null
          ].filter(Boolean)
                   .join(' and ') ||
              'no fixed power',
        });
        onRerun(tighter.bytes);
      });
      residual.append(make('p', {class: 'row'}, button));
    } else {
      residual.append(make('p', {
        class: 'hint',
        text: 'The tolerance is not written plainly enough in the ' +
            'data file\'s first record to change it here: edit it in the editor.'
      }));
    }
  }
  referencePart(reference, json);
  performance.mark('answer-checked');  // for the benchmark
}
