// The terms of one sweep as the program formed them: its WebAssembly build, given the request
// file terms.req ("K I": sweep K, bus I or 0 for every swept bus), writes terms.bin beside
// sweeps.bin (the layout is in src/solver/sweep_log.h). This module asks for them, reads the
// record, and gives the words, formulas, seven-figure values and CSV that the page shows; it
// computes none of the values. No DOM: it runs in Node.js as in the page.

import {runWasi} from './wasi.js';

export const TERMS_REQUEST = 'terms.req';
export const TERMS_FILE = 'terms.bin';
const DATA_FILE = 'ddidaMOX.dat';
// The first two pauses answered: the sweeps run after them, and at the third the end of input
// stops the run, which has then written its files.
const TO_THE_SWEEPS = new TextEncoder().encode('go\ngo\n');

export function termsRequest(sweep, bus = 0) {
  return new TextEncoder().encode(`${sweep} ${bus}\n`);
}

// The record's bytes as
//   { sweep, n, tol, made, buses: [bus], changes: [{bus, d, er}], er, err }
// with each bus { bus, type, vo, sg, sc, pot, terms: [{j, q, vo, p, s}], ybus, w, u, v,
// regulated: null or {injected: [{j, ybus, vo, t, pq}], qrk, sg, va, m, v} } and complex
// values as {re, im}; null when the bytes
// are not such a record.
export function parseTerms(bytes) {
  if (!bytes || bytes.length < 20)
    return null;
  const data = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
  let at = 0;
  const need = (count) => {
    if (at + count > bytes.length)
      throw new RangeError('short record');
  };
  const int = () => {
    need(4);
    const x = data.getInt32(at, true);
    at += 4;
    return x;
  };
  const float = () => {
    need(4);
    const x = data.getFloat32(at, true);
    at += 4;
    return x;
  };
  const complex = () => ({re: float(), im: float()});
  try {
    const record = {sweep: int(), n: int(), tol: float(), made: int() === 1, buses: []};
    const count = int();
    if (record.n < 1 || record.n > 15 || count < 0 || count > record.n)
      return null;
    for (let b = 0; b < count; b++) {
      const bus = {bus: int(), type: int()};
      Object.assign(bus, {vo: complex(), sg: complex(), sc: complex(), pot: complex(), terms: []});
      for (let t = 1; t < record.n; t++)
        bus.terms.push({j: int(), q: complex(), vo: complex(), p: complex(), s: complex()});
      Object.assign(bus, {ybus: complex(), w: complex(), u: complex(), v: complex()});
      bus.regulated = null;
      if (bus.type === 2) {
        const injected = [];
        for (let k = 1; k <= record.n; k++)
          injected.push({j: int(), ybus: complex(), vo: complex(), t: complex(), pq: complex()});
        bus.regulated =
            {injected, qrk: float(), sg: complex(), va: float(), m: float(), v: complex()};
      }
      record.buses.push(bus);
    }
    record.changes = [];
    record.er = null;
    record.err = null;
    if (record.made) {
      const swept = int();
      if (swept < 0 || swept > record.n)
        return null;
      for (let c = 0; c < swept; c++)
        record.changes.push({bus: int(), d: complex(), er: complex()});
      record.er = complex();
      record.err = float();
    }
    return at === bytes.length ? record : null;
  } catch (e) {
    if (e instanceof RangeError)
      return null;
    throw e;
  }
}

// The program run on `data` up to the end of its sweeps, with the terms of sweep `sweep` asked
// for (of bus `bus`, or of every swept bus). Resolves to the parsed record, or null when the run
// wrote none (no sweeps: a fault in the data, or a tolerance met before).
export async function runTerms(program, data, sweep, bus = 0) {
  const files = {[DATA_FILE]: data, [TERMS_REQUEST]: termsRequest(sweep, bus)};
  const run = await runWasi(program, {files, stdin: TO_THE_SWEEPS});
  if (run.trap !== null)
    return null;
  return parseTerms(run.files[TERMS_FILE] ?? null);
}

// A float with seven significant digits, as a reader takes it in: a true minus sign, and the
// sign of a zero kept (the iteration's own figures show −0).
export function sig7(x) {
  if (Number.isNaN(x))
    return 'NaN';
  if (!Number.isFinite(x))
    return x > 0 ? '∞' : '−∞';
  const text = Math.abs(x).toPrecision(7).replace(
      /e([+-])(\d+)$/, (_, sign, e) => `e${sign === '-' ? '−' : '+'}${e}`);
  return (x < 0 || Object.is(x, -0) ? '−' : '') + text;
}

// A complex value as a + jb, each part with seven significant digits.
export function complex7({re, im}) {
  const imaginary = sig7(im);
  return imaginary.startsWith('−') ? `${sig7(re)} − j${imaginary.slice(1)}` :
                                     `${sig7(re)} + j${imaginary}`;
}

// The shortest decimal that reads back as the same float: the CSV's values are the floats.
export function exact(x) {
  if (!Number.isFinite(x))
    return String(x);
  if (Object.is(x, -0))
    return '-0';
  for (let digits = 1; digits < 9; digits++) {
    const text = Number(x.toPrecision(digits));
    if (Math.fround(text) === x)
      return String(text);
  }
  return String(Number(x.toPrecision(9)));
}

// The kinds of bus the sweep treats apart.
export const typeName = (type) => (type === 2 ? 'regulated' : type === 0 ? 'slack' : 'load');

// The steps of one bus's update in sweep k, in the order the program forms them: each
//   { key, what, formula, value, j? }
// `what` in words, `formula` in the names a textbook uses (V_i^{(k)} the voltage after sweep
// k; _{...} a subscript and ^{...} a superscript, for the page to set), `value` a complex
// {re, im} or a real number.
export function busSteps(record, bus) {
  const k = record.sweep;
  const i = bus.bus;
  const before = `^{(${k - 1})}`;
  const after = `^{(${k})}`;
  const steps = [
    {key: 'vo', what: 'voltage before the sweep', formula: `V_{${i}}${before}`, value: bus.vo},
    {key: 'sg', what: 'generation at the start of the sweep', formula: `S_{G${i}}`, value: bus.sg},
    {key: 'sc', what: 'load', formula: `S_{L${i}}`, value: bus.sc},
    {
      key: 'pot',
      what: 'conjugate net power',
      formula: `P_{${i}} − jQ_{${i}} = (S_{G${i}} − S_{L${i}})*`,
      value: bus.pot
    },
  ];
  for (const t of bus.terms) {
    steps.push({
      key: 'q',
      j: t.j,
      what: `admittance ratio, bus ${t.j}`,
      formula: `Y_{${i},${t.j}} / Y_{${i},${i}}`,
      value: t.q
    });
    steps.push({
      key: 'weighted',
      j: t.j,
      what: `weighted voltage of bus ${t.j}`,
      formula: `(Y_{${i},${t.j}} / Y_{${i},${i}}) V_{${t.j}}${before}`,
      value: t.p
    });
    steps.push({
      key: 's',
      j: t.j,
      what: `their sum s, to bus ${t.j}`,
      formula: `s = Σ_{j≠${i}, j≤${t.j}} (Y_{${i},j} / Y_{${i},${i}}) V_{j}${before}`,
      value: t.s
    });
  }
  steps.push(
      {key: 'ybus', what: 'diagonal admittance', formula: `Y_{${i},${i}}`, value: bus.ybus}, {
        key: 'w',
        what: 'diagonal product',
        formula: `Y_{${i},${i}} V_{${i}}${before}*`,
        value: bus.w
      },
      {
        key: 'u',
        what: 'quotient',
        formula: `(P_{${i}} − jQ_{${i}}) / (Y_{${i},${i}} V_{${i}}${before}*)`,
        value: bus.u
      },
      {
        key: 'v',
        what: bus.regulated ? 'new voltage, before it is scaled' : 'new voltage',
        formula:
            `V_{${i}}${after} = (P_{${i}} − jQ_{${i}}) / (Y_{${i},${i}} V_{${i}}${before}*) − s`,
        value: bus.v
      });
  const r = bus.regulated;
  if (r) {
    for (const t of r.injected) {
      steps.push(
          {
            key: 'fq-term',
            j: t.j,
            what: `power term of bus ${t.j}`,
            formula: `(Y_{${i},${t.j}} V_{${t.j}}${before}) V_{${i}}${before}*`,
            value: t.t
          },
          {
            key: 'fq-sum',
            j: t.j,
            what: `their sum, to bus ${t.j}`,
            formula: `Σ_{j≤${t.j}} (Y_{${i},j} V_{j}${before}) V_{${i}}${before}*`,
            value: t.pq
          });
    }
    steps.push(
        {
          key: 'qrk',
          what: 'reactive power injected (from the voltages before the sweep)',
          formula: `Q_{${i}} = −Im Σ_{j} (Y_{${i},j} V_{j}${before}) V_{${i}}${before}*`,
          value: r.qrk
        },
        {
          key: 'sg-new',
          what: 'new generation: active held, reactive the injection plus the load',
          formula: `S_{G${i}} = P_{G${i}} + j(Q_{${i}} + Q_{L${i}})`,
          value: r.sg
        },
        {key: 'va', what: 'magnitude held', formula: `|V_{${i}}${before}|`, value: r.va}, {
          key: 'm',
          what: 'scale factor',
          formula: `m = | |V_{${i}}${before}| / V_{${i}}${after} |`,
          value: r.m
        },
        {
          key: 'v-scaled',
          what: 'new voltage, scaled to the magnitude held',
          formula: `V_{${i}}${after} ← m V_{${i}}${after}`,
          value: r.v
        });
  }
  return steps;
}

// The sweep's measure: each swept bus's change and the running sum, then the measure and the
// tolerance, as { key, what, formula, value, bus? } steps.
export function measureSteps(record) {
  const k = record.sweep;
  const steps = [];
  for (const c of record.changes) {
    steps.push({
      key: 'd',
      bus: c.bus,
      what: `change of bus ${c.bus}`,
      formula: `ΔV_{${c.bus}} = V_{${c.bus}}^{(${k})} − V_{${c.bus}}^{(${k - 1})}`,
      value: c.d
    });
    steps.push({
      key: 'er',
      bus: c.bus,
      what: `sum of the changes, to bus ${c.bus}`,
      formula: `Σ_{i≤${c.bus}} ΔV_{i}`,
      value: c.er
    });
  }
  if (record.made) {
    steps.push({
      key: 'err',
      what: 'the measure: the modulus of the sum of the changes',
      formula: 'ε = |Σ_{i} ΔV_{i}|',
      value: record.err
    });
    steps.push({key: 'tol', what: 'the tolerance', formula: 'tol', value: record.tol});
  }
  return steps;
}

// Whether the sweeps go on after this one: the measure greater than the tolerance (false for a
// NaN, as the program's test is).
export const goesOn = (record) => record.made && record.err > record.tol;

// The formula's markup as plain text: V_{2}^{(1)} as V_2^(1).
export function plainFormula(formula) {
  return formula.replace(/_\{([^}]*)\}/g, (_, s) => (/^\w+$/.test(s) ? `_${s}` : `_(${s})`))
      .replace(/\^\{([^}]*)\}/g, '^$1');
}

const csvField = (text) => (/[",\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text);

// The sweep's terms as CSV: one row per value of every bus recorded, then the measure's, each
// float as the shortest decimal that reads back as it (a real value has no im).
export function termsCsv(record) {
  const rows = [['sweep', 'bus', 'type', 'quantity', 'other_bus', 'formula', 're', 'im']];
  const row = (bus, type, step) => {
    const value = step.value;
    const parts =
        typeof value === 'number' ? [exact(value), ''] : [exact(value.re), exact(value.im)];
    rows.push([
      String(record.sweep), bus, type, step.key, step.j === undefined ? '' : String(step.j),
      plainFormula(step.formula), ...parts
    ]);
  };
  for (const bus of record.buses)
    for (const step of busSteps(record, bus))
      row(String(bus.bus), typeName(bus.type), step);
  for (const step of measureSteps(record))
    row(step.bus === undefined ? '' : String(step.bus), '', step);
  return rows.map((r) => r.map(csvField).join(',')).join('\n') + '\n';
}
