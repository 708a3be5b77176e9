// The terms of a sweep as the page gets them: the program's WebAssembly build, asked through
// terms.req, records the values of one sweep as it forms them (web/sweep_terms.js reads them),
// here in Node.js through the page's own system interface. The two-bus iterations worked out
// by hand give their figures; every recorded new voltage and measure is the one the sweep left
// in sweeps.bin; asking changes none of the run's bytes; and the pure functions behind the panel
// (the reader, the formatting, the CSV, the address, the residual and the tighter tolerance).
//
//   scripts/web --test      (builds build/web first)
//   node --test tests/web/  (LOADFLOW_WEB, LOADFLOW_CASES override the paths)

import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {readFile} from 'node:fs/promises';
import path from 'node:path';
import {test} from 'node:test';

import {mw, residuals, small, tighterTolerance} from '../../web/answer_view.js';
import {parseSweeps} from '../../web/convergence.js';
import {busSteps, complex7, exact, measureSteps, parseTerms, plainFormula, runTerms, sig7, TERMS_FILE, TERMS_REQUEST, termsCsv, termsRequest} from '../../web/sweep_terms.js';
import {fragmentWithStep, stepFromFragment} from '../../web/sweep_terms_view.js';
import {runWasi} from '../../web/wasi.js';

const ROOT = path.resolve(import.meta.dirname ?? new URL('.', import.meta.url).pathname, '../..');
const WEB = process.env.LOADFLOW_WEB ?? path.join(ROOT, 'build/web');
const CASES = process.env.LOADFLOW_CASES ?? path.join(ROOT, 'tests/cases');
const MODULE = path.join(WEB, 'loadflow.wasm');
const skip = existsSync(MODULE) ? false : `no ${MODULE} (scripts/web --build)`;

let compiled = null;
const program = async () => (compiled ??= WebAssembly.compile(await readFile(MODULE)));
const data = (name) => readFile(path.join(CASES, name, 'ddidaMOX.dat'));

// x is the figure `text` to its last printed digit; "-0" is a negative zero.
function figure(x, text, label) {
  if (text === '-0') {
    assert.ok(Object.is(x, -0), `${label}: ${x} is not −0`);
    return;
  }
  const decimals = (text.split('.')[1] ?? '').length;
  assert.ok(
      Math.abs(x - Number(text)) <= 0.5 * 10 ** -decimals * (1 + 1e-6),
      `${label}: ${x} is not ${text}`);
}
const complexFigure = (z, [re, im], label) => {
  figure(z.re, re, `${label}.re`);
  figure(z.im, im, `${label}.im`);
};

test('the two-bus iterations worked by hand: each sweep\'s terms', {skip}, async () => {
  const load = await data('gauss-two-bus-load');
  const regulated = await data('gauss-two-bus-regulated');
  // [data, sweep, check]: the figures of the hand calculation, bus 2 of two.
  const cases = [
    [
      load, 1,
      (r, b) => {
        complexFigure(b.pot, ['-0.5', '0.2'], 'pot');
        assert.equal(b.terms.length, 1);
        assert.equal(b.terms[0].j, 1);
        complexFigure(b.terms[0].s, ['-1', '0'], 's');
        complexFigure(b.v, ['0.945', '-0.065'], 'v');
        assert.equal(b.regulated, null);
        figure(r.err, '0.0851469', 'err');
      }
    ],
    [
      load, 2,
      (r, b) => {
        complexFigure(b.v, ['0.9373642', '-0.0644748'], 'v');
        figure(r.err, '0.0076539', 'err');
      }
    ],
    [
      load, 4,
      (r) => {
        figure(r.err, '0.0000707', 'err');
        assert.ok(!(r.err > r.tol), 'the fourth sweep ends the iteration');
      }
    ],
    [
      regulated, 1,
      (r, b) => {
        complexFigure(b.pot, ['-0.2', '0.2'], 'pot');  // from the data's generation
        complexFigure(b.v, ['0.96', '-0.02'], 'v before it is scaled');
        // Both buses at (1, 0): the two power terms cancel, and qrk is a negative zero.
        complexFigure(b.regulated.injected[0].t, ['-2', '6'], 'the term of bus 1');
        complexFigure(b.regulated.injected[1].t, ['2', '-6'], 'the term of bus 2');
        assert.deepEqual(b.regulated.injected[1].pq, {re: 0, im: 0});
        figure(b.regulated.qrk, '-0', 'qrk');
        complexFigure(b.regulated.sg, ['0.3', '0.2'], 'new sg');
        figure(b.regulated.va, '1', 'va');
        complexFigure(b.regulated.v, ['0.9997831', '-0.0208288'], 'scaled v');
        figure(r.err, '0.0208299', 'err');
      }
    ],
    [
      regulated, 2,
      (r, b) => {
        // The first sweep's generation enters the second: pot from the new sg.
        complexFigure(b.pot, ['-0.2', '-0'], 'pot');
        complexFigure(b.sg, ['0.3', '0.2'], 'sg');
      }
    ],
    [
      regulated, 7,
      (r, b) => {
        figure(b.regulated.sg.im, '0.2703230', 'the last reactive generation');
        assert.ok(!(r.err > r.tol), 'the seventh sweep ends the iteration');
      }
    ],
  ];
  // The reactive power's own worked figures: bus 2 regulated, starting at (1, -0.1).
  const injection = new TextEncoder().encode(
      '2 1 0.0001 100 1\n1 2 (0.05,0.15) (0,0)\n(0,0) (0,0) (1,0) 0\n(30,0) (50,20) (1,-0.1) 2\n');
  cases.push([
    injection, 1,
    (r, b) => {
      const [one, two] = b.regulated.injected;
      complexFigure(one.t, ['-2.6', '5.8'], 'the term of bus 1');
      complexFigure(two.t, ['2.02', '-6.06'], 'the term of bus 2');
      complexFigure(two.pq, ['-0.58', '-0.26'], 'pq');
      figure(b.regulated.qrk, '0.2599998', 'qrk after the 32-bit operations');
    }
  ]);
  for (const [bytes, sweep, check] of cases) {
    const record = await runTerms(await program(), bytes, sweep);
    assert.ok(record?.made, `sweep ${sweep}`);
    assert.equal(record.sweep, sweep);
    assert.equal(record.n, 2);
    figure(record.tol, '0.0001', 'tol');
    assert.deepEqual(record.buses.map((b) => b.bus), [2], 'the slack bus is not swept');
    assert.deepEqual(record.changes.map((c) => c.bus), [2]);
    check(record, record.buses[0]);
  }
});

// The run as the page makes it, with `extra` files beside the data.
async function run(bytes, extra = {}) {
  const out = await runWasi(await program(), {
    files: {'ddidaMOX.dat': bytes, ...extra},
    stdin: new TextEncoder().encode('go\ngo\ngo\ngo\n')
  });
  assert.equal(out.trap, null);
  return out;
}

test(
    'the recorded voltages and measure are those the sweep leaves, and asking changes no byte of the run',
    {skip}, async () => {
      for (const name of ['three-bus', 'feeder15', 'double-circuit']) {
        const bytes = await data(name);
        const plain = await run(bytes);
        assert.equal(plain.files[TERMS_FILE], undefined, 'no record unless asked');
        const sweeps = parseSweeps(plain.files['sweeps.bin']);
        const last = sweeps.k.length;
        for (const k of new Set([1, 2, Math.ceil(last / 2), last])) {
          const asked = await run(bytes, {[TERMS_REQUEST]: termsRequest(k, 0)});
          for (const file of ['sweeps.bin', 'dbarnode.res'])
            assert.deepEqual(asked.files[file], plain.files[file], `${name} ${file}`);
          assert.deepEqual(asked.stdout, plain.stdout);
          assert.deepEqual(asked.stderr, plain.stderr);
          const record = parseTerms(asked.files[TERMS_FILE]);
          assert.ok(record?.made, `${name} sweep ${k}`);
          assert.equal(record.err, sweeps.err[k - 1], `${name} sweep ${k}: err`);
          const v = sweeps.v[k - 1];
          assert.ok(record.buses.length > 0);
          for (const b of record.buses) {
            const last = b.regulated ? b.regulated.v : b.v;
            assert.deepEqual(
                [last.re, last.im], [v[2 * b.bus - 2], v[2 * b.bus - 1]],
                `${name} sweep ${k} bus ${b.bus}`);
            // The voltages the sweep started from are the last sweep's.
            const from = k === 1 ? null : sweeps.v[k - 2];
            if (from)
              assert.deepEqual([b.vo.re, b.vo.im], [from[2 * b.bus - 2], from[2 * b.bus - 1]]);
            assert.equal(b.terms.length, record.n - 1);
            if (b.regulated) {
              // fq's terms over every bus, the bus itself included, and qrk = -Im pq.
              assert.deepEqual(
                  b.regulated.injected.map((t) => t.j),
                  [...Array(record.n).keys()].map((j) => j + 1));
              assert.ok(Object.is(b.regulated.qrk, -b.regulated.injected.at(-1).pq.im));
              if (from)
                assert.deepEqual(
                    b.regulated.injected.map((t) => [t.vo.re, t.vo.im]),
                    [...Array(record.n).keys()].map((j) => [from[2 * j], from[2 * j + 1]]));
            }
            assert.deepEqual(
                b.terms.map((t) => t.j),
                [...Array(record.n).keys()].map((j) => j + 1).filter((j) => j !== b.bus));
          }
          assert.deepEqual(record.changes.at(-1).er, record.er);
        }
      }
    });

test('a request names one bus, or a sweep not made, or is not understood', {skip}, async () => {
  const bytes = await data('three-bus');
  const one =
      parseTerms((await run(bytes, {[TERMS_REQUEST]: termsRequest(3, 3)})).files[TERMS_FILE]);
  assert.deepEqual(one.buses.map((b) => b.bus), [3]);
  assert.deepEqual(one.changes.map((c) => c.bus), [2, 3], 'the measure is the whole sweep\'s');
  const slack =
      parseTerms((await run(bytes, {[TERMS_REQUEST]: termsRequest(3, 1)})).files[TERMS_FILE]);
  assert.deepEqual(slack.buses, [], 'the slack bus is not swept');
  const beyond =
      parseTerms((await run(bytes, {[TERMS_REQUEST]: termsRequest(13, 0)})).files[TERMS_FILE]);
  assert.equal(beyond.made, false, 'the three-bus iteration ends after 12 sweeps');
  assert.deepEqual([beyond.buses, beyond.changes, beyond.err], [[], [], null]);
  for (const text of ['', 'x', '3', '0 0', '1 -1', '1 16', '100001 0', ' 2,1'])
    assert.equal(
        (await run(bytes, {[TERMS_REQUEST]: new TextEncoder().encode(text)})).files[TERMS_FILE],
        undefined, JSON.stringify(text));
  // A run stopped before the sweeps makes no record.
  const stopped = await runWasi(await program(), {
    files: {'ddidaMOX.dat': bytes, [TERMS_REQUEST]: termsRequest(1)},
    stdin: new TextEncoder().encode('go\n')
  });
  assert.equal(stopped.files[TERMS_FILE], undefined);
});

// A record's bytes as the program writes them (the layout of src/solver/sweep_log.h).
function recordBytes({sweep = 1, n = 2, tol = 1e-4, buses = [], changes = null}) {
  const words = [];
  const int = (x) => words.push(['i', x]);
  const float = (x) => words.push(['f', x]);
  const complex = ([re, im]) => (float(re), float(im));
  int(sweep), int(n), float(tol), int(changes ? 1 : 0), int(buses.length);
  for (const b of buses) {
    int(b.bus), int(b.type);
    for (const z of [b.vo, b.sg, b.sc, b.pot])
      complex(z);
    for (const t of b.terms)
      int(t.j), complex(t.q), complex(t.vo), complex(t.p), complex(t.s);
    for (const z of [b.ybus, b.w, b.u, b.v])
      complex(z);
    if (b.type === 2 && b.regulated) {
      for (const t of b.regulated.injected)
        int(t.j), complex(t.ybus), complex(t.vo), complex(t.t), complex(t.pq);
    }
    if (b.type === 2 && b.regulated)
      float(b.regulated.qrk), complex(b.regulated.sg), float(b.regulated.va), float(b.regulated.m),
          complex(b.regulated.v);
  }
  if (changes) {
    int(changes.list.length);
    for (const c of changes.list)
      int(c.bus), complex(c.d), complex(c.er);
    complex(changes.er), float(changes.err);
  }
  const view = new DataView(new ArrayBuffer(4 * words.length));
  words.forEach(
      ([kind, x], at) =>
          (kind === 'i' ? view.setInt32(4 * at, x, true) : view.setFloat32(4 * at, x, true)));
  return new Uint8Array(view.buffer);
}

const busFixture = (type) => ({
  bus: 2,
  type,
  vo: [1, 0],
  sg: [0.3, 0],
  sc: [0.5, 0.2],
  pot: [-0.2, 0.2],
  terms: [{j: 1, q: [-1, -0], vo: [1, 0], p: [-1, -0], s: [-1, 0]}],
  ybus: [2, -6],
  w: [2, -6],
  u: [-0.04, -0.02],
  v: [0.96, -0.02],
  regulated: {
    injected: [
      {j: 1, ybus: [-2, 6], vo: [1, 0], t: [-2, 6], pq: [-2, 6]},
      {j: 2, ybus: [2, -6], vo: [1, 0], t: [2, -6], pq: [0, 0]},
    ],
    qrk: -0,
    sg: [0.3, 0.2],
    va: 1,
    m: 1.0414407,
    v: [0.9997831, -0.0208288]
  },
});
const changesFixture = {
  list: [{bus: 2, d: [-0.0002169, -0.0208288], er: [-0.0002169, -0.0208288]}],
  er: [-0.0002169, -0.0208288],
  err: 0.0208299
};

test('the record\'s reader', () => {
  const regulated = parseTerms(recordBytes({buses: [busFixture(2)], changes: changesFixture}));
  assert.equal(regulated.made, true);
  assert.equal(regulated.buses[0].regulated.m, Math.fround(1.0414407));
  assert.ok(Object.is(regulated.buses[0].regulated.qrk, -0));
  assert.ok(Object.is(regulated.buses[0].terms[0].q.im, -0));
  assert.equal(regulated.err, Math.fround(0.0208299));
  assert.equal(regulated.changes[0].bus, 2);
  // A load bus has no regulated part; any other type code is a load bus too.
  for (const type of [1, 3, -1])
    assert.equal(
        parseTerms(recordBytes({buses: [busFixture(type)], changes: changesFixture}))
            .buses[0]
            .regulated,
        null);
  const whole = recordBytes({buses: [busFixture(2)], changes: changesFixture});
  const wrong = [
    ['nothing', null],
    ['a header cut short', whole.subarray(0, 16)],
    ['a record cut short', whole.subarray(0, whole.length - 4)],
    ['a byte more', Uint8Array.from([...whole, 0])],
    [
      'a regulated bus read as a load bus',
      recordBytes({buses: [{...busFixture(1), type: 2, regulated: null}]})
    ],
    ['no bus', recordBytes({n: 0})],
    ['sixteen buses', recordBytes({n: 16})],
    ['more buses than the network', recordBytes({n: 1, buses: [busFixture(1), busFixture(1)]})],
  ];
  for (const [label, bytes] of wrong) {
    let parsed;
    try {
      parsed = parseTerms(bytes);
    } catch (e) {
      parsed = e;
    }
    assert.equal(parsed, null, label);
  }
  // A sweep not made: the header alone.
  assert.deepEqual(parseTerms(recordBytes({sweep: 13})), {
    sweep: 13,
    n: 2,
    tol: Math.fround(1e-4),
    made: false,
    buses: [],
    changes: [],
    er: null,
    err: null
  });
});

test('seven significant digits, a true minus, the sign of zero; the CSV\'s exact floats', () => {
  for (const [x, text] of [
           [Math.fround(0.945), '0.9450000'],
           [Math.fround(-0.0644748), '−0.06447480'],
           [-0, '−0.000000'],
           [0, '0.000000'],
           [Math.fround(10.88235), '10.88235'],
           [Math.fround(1e-4), '0.0001000000'],
           [Math.fround(1.5e-8), '1.500000e−8'],
           [Math.fround(3e12), '3.000000e+12'],
           [NaN, 'NaN'],
           [-Infinity, '−∞'],
  ])
    assert.equal(sig7(x), text, String(x));
  assert.equal(
      complex7({re: Math.fround(0.945), im: Math.fround(-0.065)}), '0.9450000 − j0.06500000');
  assert.equal(complex7({re: -0.2, im: -0}), '−0.2000000 − j0.000000');
  assert.equal(complex7({re: 1, im: 0}), '1.000000 + j0.000000');
  for (const [x, text] of [
           [Math.fround(0.945), '0.945'],
           [Math.fround(0.3) - Math.fround(0.5), '-0.19999999'],  // not the float of -0.2
           [Math.fround(1 / 3), '0.33333334'],
           [-0, '-0'],
           [Math.fround(1e-4), '0.0001'],
           [NaN, 'NaN'],
  ]) {
    assert.equal(exact(x), text, String(x));
    if (Number.isFinite(x))
      assert.ok(Object.is(Math.fround(Number(text)), x), `${text} reads back`);
  }
  assert.equal(plainFormula('(Y_{2,1} / Y_{2,2}) V_{1}^{(0)}'), '(Y_(2,1) / Y_(2,2)) V_1^(0)');
  assert.equal(plainFormula('S_{G12}'), 'S_G12');
});

test('the CSV of a sweep: a row per value, the formulas quoted where they hold commas', () => {
  const record = parseTerms(recordBytes({buses: [busFixture(2)], changes: changesFixture}));
  const csv = termsCsv(record);
  const lines = csv.trimEnd().split('\n');
  assert.equal(lines[0], 'sweep,bus,type,quantity,other_bus,formula,re,im');
  const steps = busSteps(record, record.buses[0]).length + measureSteps(record).length;
  assert.equal(lines.length, 1 + steps);
  assert.ok(csv.endsWith('\n'));
  assert.ok(lines.includes('1,2,regulated,weighted,1,"(Y_(2,1) / Y_(2,2)) V_1^(0)",-1,-0'), csv);
  assert.ok(lines.includes('1,2,regulated,va,,|V_2^(0)|,1,'), 'a real value has no im');
  assert.ok(lines.includes('1,,,err,,ε = |Σ_i ΔV_i|,0.0208299,'));
  // The steps name the textbook's quantities in the program's order; a load bus has no
  // regulated ones.
  assert.deepEqual(busSteps(record, record.buses[0]).map((s) => s.key), [
    'vo', 'sg',      'sc',     'pot',     'q',      'weighted', 's',      'ybus', 'w', 'u',
    'v',  'fq-term', 'fq-sum', 'fq-term', 'fq-sum', 'qrk',      'sg-new', 'va',   'm', 'v-scaled'
  ]);
  const load = parseTerms(recordBytes({buses: [busFixture(1)], changes: changesFixture}));
  assert.equal(busSteps(load, load.buses[0]).at(-1).key, 'v');
  assert.equal(
      termsCsv(load).split('\n').filter((l) => l.includes(',load,')).length,
      busSteps(load, load.buses[0]).length);
});

test('the address names a step; the rest of it is kept', () => {
  for (const [hash, step] of [
           ['#data=AAA&answers=go,go&sweep=3&bus=2', {sweep: 3, bus: 2}],
           ['#data=AAA', {sweep: null, bus: null}],
           ['#sweep=0&bus=-1', {sweep: null, bus: null}],
           ['#sweep=2x&bus=1.5', {sweep: null, bus: null}],
           ['#bus=12', {sweep: null, bus: 12}],
  ])
    assert.deepEqual(stepFromFragment(hash), step, hash);
  assert.equal(
      fragmentWithStep('#data=A-_b&answers=go,go&sweep=1&bus=2', 4, 3),
      '#data=A-_b&answers=go,go&sweep=4&bus=3');
  assert.equal(fragmentWithStep('', 1, 2), '#sweep=1&bus=2');
});

test(
    'the residual from the exporter\'s JSON, and the data at a tolerance a hundred times smaller',
    () => {
      const json = {
        buses: [
          {bus: 1, type: 'slack', mismatch: null},
          {bus: 2, type: 'regulated', mismatch: {p_mw: -1.7, q_mvar: null}},
          {bus: 3, type: 'load', mismatch: {p_mw: 1.2889, q_mvar: -0.3707}},
        ]
      };
      const r = residuals(json);
      assert.equal(r.known, true);
      assert.deepEqual([r.p.bus, r.q.bus], [2, 3], 'the largest in magnitude');
      assert.deepEqual(
          r.rows.map((x) => [x.p, x.q]), [[null, null], [-1.7, null], [1.2889, -0.3707]]);
      assert.equal(residuals({buses: [{bus: 1}]}).known, false, 'an exporter without the residual');
      assert.equal(residuals(null).rows.length, 0);
      assert.deepEqual(
          [mw(-1.7), mw(null), small(2.5e-5), small(0.0123), small(-0.5)],
          ['−1.7000', '—', '2.50e-5', '0.0123', '−0.5']);

      const f = Math.fround;
      const three = new TextEncoder().encode('3 2 0.0001 100 1\n1 2 (0.02,0.06) (0.0,0.03)\n');
      const tighter = tighterTolerance(three, f(1e-4));
      assert.equal(
          new TextDecoder().decode(tighter.bytes),
          '3 2 0.000001 100 1\n1 2 (0.02,0.06) (0.0,0.03)\n');
      for (const [text, tol, want] of [
               ['15 14 1e-05 100 1\n', f(1e-5), '15 14 1e-7 100 1\n'],
               ['2, 1,\n 0.0001 100 1\r\n', f(1e-4), '2, 1,\n 0.000001 100 1\r\n'],
               ['3\t2\t.5 100 1\n', f(0.5), '3\t2\t0.005 100 1\n'],
               ['2*3 0.0001 100 1\n', f(1e-4), null],   // a repeat count
               ['3,,0.0001 100 1\n', f(1e-4), null],    // a null value
               ['3 2 / 0.0001\n', f(1e-4), null],       // a slash ends the record
               ['3 2 1.5-3 100 1\n', f(1.5e-3), null],  // the exponent without its letter
               ['3 2 1d-4 100 1\n', f(1e-4), null],
               ['3 2 0.0001 100 1\n', f(1e-5), null],  // not the tolerance the run read
               ['3 2 -0.0001 100 1\n', f(-1e-4), null],
               ['3 2\n', f(1e-4), null],
      ]) {
        const out = tighterTolerance(new TextEncoder().encode(text), tol);
        assert.equal(
            out === null ? null : new TextDecoder().decode(out.bytes), want, JSON.stringify(text));
      }
      // Bytes that are not text go back as they came.
      const latin =
          Uint8Array.from([...new TextEncoder().encode('3 2 0.0001 100 1 '), 0xe9, 0x80, 10]);
      assert.deepEqual([...tighterTolerance(latin, f(1e-4)).bytes.slice(-3)], [0xe9, 0x80, 10]);
    });
