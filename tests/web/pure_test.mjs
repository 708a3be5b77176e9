// The page's pure functions in Node.js, without a browser: the CSV reader, base64url both ways,
// the sweep record's reader, the last measure against the tolerance, the link, the tables' columns, the echoed answers, the examples
// menu and the status line.
//
//   node --test tests/web/pure_test.mjs

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {fromBase64Url, toBase64Url} from '../../web/base64url.js';
import {apart, lastMeasure, parseSweeps} from '../../web/convergence.js';
import {parseCsv} from '../../web/csv.js';
import {menuOf} from '../../web/examples.js';
import {readFragment} from '../../web/link.js';
import {withEchoes} from '../../web/loadflow.js';
import {statusText} from '../../web/meanings.js';
import {readTable} from '../../web/tables.js';

const bytes = (...b) => Uint8Array.from(b);

test('parseCsv', () => {
  for (const [text, rows, note] of [
         ['a,b\r\n1,2\r\n', [['a', 'b'], ['1', '2']], 'CR LF line ends'],
         ['a,b\n1,2', [['a', 'b'], ['1', '2']], 'LF, no end at the last line'],
         ['a,,b\r\n', [['a', '', 'b']], 'an empty field'],
         ['a,\r\n', [['a', '']], 'an empty last field'],
         ['"x, y",2\r\n', [['x, y', '2']], 'a comma inside quotes'],
         ['"say ""go""",1\r\n', [['say "go"', '1']], 'a doubled quote'],
         ['a\r\n\r\nb\r\n', [['a'], ['b']], 'an empty line is no row'],
         ['', [], 'no text'],
  ])
    assert.deepEqual(parseCsv(text), rows, note);
});

test('base64url both ways', () => {
  for (const [data, text, note] of [
         [bytes(), '', 'nothing'],
         [bytes(0x66), 'Zg', 'one byte: no padding'],
         [bytes(0x66, 0x6f), 'Zm8', 'two bytes'],
         [bytes(0x66, 0x6f, 0x6f), 'Zm9v', 'three bytes: a whole group'],
         [bytes(0xfb, 0xff), '-_8', '62 and 63 as - and _, not + and /'],
         [bytes(0x0d, 0x0a, 0x00, 0xff), 'DQoA_w', 'CR LF, a zero and a high byte kept'],
  ]) {
    assert.equal(toBase64Url(data), text, note);
    assert.deepEqual(fromBase64Url(text), data, note);
  }
  const long = Uint8Array.from({length: 0x8000 * 2 + 7}, (_, i) => (i * 7) % 256);
  assert.deepEqual(fromBase64Url(toBase64Url(long)), long, 'longer than one chunk of the encoder');
  for (const [text, data, note] of [
         ['Zg==', bytes(0x66), 'padding taken'],
         ['Zm8=', bytes(0x66, 0x6f), 'one padding character'],
         ['Zm9v+w', null, '+ is not base64url'],
         ['Zm9v/w', null, '/ is not base64url'],
         ['Z', null, 'one character left over encodes no byte'],
         ['Zm9v=', bytes(0x66, 0x6f, 0x6f), 'padding after a whole group is ignored'],
         ['Zg===', null, 'three padding characters'],
         ['not*base64', null, 'a character of neither alphabet'],
  ])
    assert.deepEqual(fromBase64Url(text), data, note);
});

// A sweep record: the tolerance and bus count, then per sweep its number, measure and voltages.
function record(tol, buses, sweeps) {
  const view = new DataView(new ArrayBuffer(8 + sweeps.length * (8 + 8 * buses)));
  view.setFloat32(0, tol, true);
  view.setInt32(4, buses, true);
  let at = 8;
  for (const [k, err, v] of sweeps) {
    view.setInt32(at, k, true);
    view.setFloat32(at + 4, err, true);
    v.forEach((x, j) => view.setFloat32(at + 8 + 4 * j, x, true));
    at += 8 + 8 * buses;
  }
  return new Uint8Array(view.buffer);
}

test('parseSweeps', () => {
  const two = record(1e-4, 2, [[1, 0.5, [1, 0, 0.75, -0.25]], [2, 0.125, [1, 0, 0.5, 0.5]]]);
  assert.deepEqual(parseSweeps(two), {
    tol: Math.fround(1e-4),
    buses: 2,
    k: [1, 2],
    err: [0.5, 0.125],
    v: [Float64Array.of(1, 0, 0.75, -0.25), Float64Array.of(1, 0, 0.5, 0.5)],
  });
  // Offsets into a larger buffer read the record, not the buffer's start.
  const inside = new Uint8Array(two.length + 3);
  inside.set(two, 3);
  assert.deepEqual(parseSweeps(inside.subarray(3)), parseSweeps(two));
  for (const [data, expected, note] of [
         [record(1e-3, 3, []), {tol: Math.fround(1e-3), buses: 3, k: [], err: [], v: []},
          'no sweep made'],
         [null, null, 'no record'],
         [bytes(0, 0, 0, 0), null, 'shorter than its header'],
         [two.subarray(0, two.length - 4), null, 'a sweep cut short'],
         [record(1e-3, -1, []), null, 'a negative bus count'],
  ])
    assert.deepEqual(parseSweeps(data), expected, note);
});

test('readFragment', () => {
  for (const [hash, expected, note] of [
         ['', {data: null, answers: null, unreadable: false}, 'no fragment'],
         ['#data=Zm9v', {data: bytes(0x66, 0x6f, 0x6f), answers: null, unreadable: false}, 'data'],
         ['#data=Zm9v&answers=go,stop', {data: bytes(0x66, 0x6f, 0x6f), answers: ['go', 'stop'],
                                          unreadable: false}, 'answers'],
         ['#data=&answers=', {data: bytes(), answers: [], unreadable: false},
          'an empty data file and no answer: run at once'],
         ['#data=not*base64', {data: null, answers: null, unreadable: true}, 'unreadable data'],
         ['#answers=go', {data: null, answers: null, unreadable: false}, 'answers without data'],
  ])
    assert.deepEqual(readFragment(hash), expected, note);
});

test('readTable: headings in words, empty columns left out', () => {
  const table = readTable(
      'bus,case_bus,vm_pu,p_injection_mw,unknown_x\r\n1,,1.06000,27.4,\r\n2,,0.99,-45,7\r\n');
  assert.deepEqual(table.columns, [
    {name: 'bus', heading: 'Bus'},
    {name: 'vm_pu', heading: '|V| (pu)'},
    {name: 'p_injection_mw', heading: 'P injected (MW)'},
    {name: 'unknown_x', heading: 'unknown_x'},  // filled in one row: kept, by its own name
  ]);
  assert.deepEqual(table.rows, [['1', '1.06000', '27.4', ''], ['2', '0.99', '-45', '7']]);
  assert.deepEqual(readTable('bus,case_bus\r\n'), {columns: [], rows: []}, 'no row: no column');
});

test('withEchoes: each answer after the prompt that read it', () => {
  const prompt = 'PAUSE\nTo resume execution, type go.  Other input will terminate the job.\n';
  const echo = (text) => ({text, echo: true});
  const said = (text) => ({text, echo: false});
  for (const [stderr, answers, pieces, note] of [
         ['', [], [said('')], 'nothing written'],
         [prompt, [], [said(prompt)], 'waiting at the first pause'],
         [prompt + 'RESUMED\n' + prompt, ['go'],
          [said(prompt), echo('go\n'), said('RESUMED\n' + prompt)], 'waiting at the second'],
         [prompt, ['stop'], [said(prompt), echo('stop\n')], 'stopped at the first'],
         ['loadflow: bad\n', ['go'], [said('loadflow: bad\n')], 'no pause: no answer read'],
  ])
    assert.deepEqual(withEchoes(stderr, answers), pieces, note);
});

test('menuOf: each network once, the test suite\'s cases in words', () => {
  const index = [
    {name: 'three-bus', title: 'three-bus', group: 'examples', data: 'AAA'},
    {name: 'five-bus', title: 'five-bus (case file)', group: 'examples', case: 'BBB'},
    {name: 'case-no-convergence', title: 'no-convergence', group: 'golden cases', data: 'CCC'},
    {name: 'case-three-bus', title: 'three-bus', group: 'golden cases', data: 'AAA'},
  ];
  assert.deepEqual(menuOf(index), [
    {
      label: 'Examples',
      entries: [{name: 'three-bus', title: 'three-bus'}, {name: 'five-bus', title: 'five-bus (case file)'}]
    },
    {
      label: 'From the test suite: edge cases and faulty data',
      entries: [{name: 'case-no-convergence', title: 'no convergence'}]
    },
  ]);
});

test('statusText: where the page stands', () => {
  const outcome = (o) => ({outcome: {status: 0, pauses: 0, resumed: 0, trap: null, ...o}});
  for (const [s, text] of [
         [{phase: 'loading'}, 'Loading the program…'],
         [{phase: 'failed', note: 'loadflow.wasm: 404'}, 'The program could not be loaded: loadflow.wasm: 404'],
         [{phase: 'ready'}, 'Ready to run.'],
         [{phase: 'ready', note: 'Opened net.dat.'}, 'Opened net.dat. Ready to run.'],
         [{phase: 'importing', note: 'five-bus.m'}, 'Importing five-bus.m…'],
         [{phase: 'paused', run: outcome({pauses: 2, resumed: 1})}, 'Waiting at pause 2 of 4 for an answer.'],
         [{phase: 'ended', run: outcome({pauses: 4, resumed: 4})}, 'Ended with exit status 0: the run completed.'],
         [{phase: 'ended', run: outcome({pauses: 3, resumed: 2})}, 'Stopped at pause 3 (exit status 0).'],
         [{phase: 'ended', run: outcome({status: 2})},
          'Ended with exit status 2: a file could not be used, or the data describe no sound network.'],
         [{phase: 'ended', run: outcome({status: 3, pauses: 2, resumed: 2})},
          'Ended with exit status 3: the iteration was not started, broke down or did not converge.'],
         [{phase: 'ended', run: outcome({status: 9})}, 'Ended with exit status 9.'],
         [{phase: 'ended', run: outcome({status: null, trap: {message: 'unreachable'}})},
          'The program stopped on a fault: unreachable'],
  ])
    assert.equal(statusText(s), text);
});

test('the last measure against the tolerance, with the digits that tell them apart', () => {
  const f = Math.fround;
  for (const [a, b, texts, note] of [
         [f(9.0421e-5), f(1e-4), ['9.04e-5', '1.00e-4'], 'three digits do'],
         [f(1.00002e-5), f(1e-5), ['1.00002e-5', '1.00000e-5'], 'a float just above the tolerance'],
         [f(0.99999e-5), f(1e-5), ['9.9999e-6', '1.0000e-5'], 'and just below it'],
         [f(1e-5), f(1e-5), ['1.00e-5', '1.00e-5'], 'equal: no digit tells them apart'],
         [0, f(1e-4), ['0', '1.00e-4'], 'a measure of zero'],
  ])
    assert.deepEqual(apart(a, b), texts, note);
  for (const [err, tol, n, said, note] of [
         [f(9.0421e-5), f(1e-4), 12, /^12 sweeps; .* 9\.04e-5 is within the tolerance 1\.00e-4: converged\.$/, 'converged'],
         [f(1e-5), f(1e-5), 77, /1\.00e-5 is within the tolerance 1\.00e-5: converged\.$/, 'equal is converged'],
         [f(1.00002e-5), f(1e-5), 3, /^3 sweeps; .* is above the tolerance 1\.00000e-5\.$/, 'not converged'],
         [NaN, f(1e-4), 1, /^1 sweep; .* is not a number\.$/, 'a measure that is not a number'],
  ])
    assert.match(lastMeasure(err, tol, n), said, note);
});
