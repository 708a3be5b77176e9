// Run: the program on the editor's data with the answers given so far, and the panes that show
// the run (the pause, the console, the messages, the results file). A run that a newer run or
// new data supersede writes nothing.

import {parseSweeps} from './convergence.js';
import {runLoadflow, withEchoes} from './loadflow.js';
import {PAUSES, statusText} from './meanings.js';
import {solve} from './solution.js';
import {begin, count, current, state, update} from './state.js';

const $ = (id) => document.getElementById(id);
const decode = (bytes) => new TextDecoder().decode(bytes);

let program = null;

export const setProgram = (compiled) => (program = compiled);
// The compiled loadflow.wasm, for what runs the same data again (the terms of a sweep).
export const loadedProgram = () => program;


export async function run(answers) {
  if (program === null || state.data === null || ['loading', 'failed', 'importing'].includes(state.phase))
    return;
  const ticket = begin();
  const data = state.data;
  update({phase: 'running'});
  const started = performance.now();
  const outcome = await runLoadflow(program, data, answers);
  if (!current(ticket))
    return;
  document.body.dataset.runMs = (performance.now() - started).toFixed(3);
  const sweeps = outcome.trap === null ? parseSweeps(outcome.sweeps) : null;
  update({
    phase: outcome.paused ? 'paused' : 'ended',
    note: '',
    run: {answers, data, outcome, sweeps},
    // The last picture stays while the next answer redraws it; a run without results has none.
    solution: outcome.results === null ? {none: true} : state.solution,
  });
  performance.mark('run-ended');  // for the benchmark
  count('runs');
  if (outcome.results !== null)
    solve(ticket, outcome.results, data);
  else
    count('exports');
}

// An answer at the pause: the run again with one more answer.
export function answer(text) {
  if (state.phase === 'paused')
    run([...state.run.answers, text]);
}

let resultsUrl = null;
let shown = undefined;  // the run on show

// The run's panes, drawn from the state.
export function showRun(s) {
  const pause = $('pause');
  pause.hidden = s.phase !== 'paused';
  if (s.phase === 'paused') {
    const lines = decode(s.run.outcome.stderr).trimEnd().split('\n');
    $('pause-text').textContent =
        `Pause ${s.run.outcome.pauses} of ${PAUSES}. ${lines[lines.length - 1]}`;
  }
  if (s.run === shown)
    return;
  shown = s.run;
  const outcome = s.run?.outcome ?? null;
  $('console').textContent = outcome ? decode(outcome.stdout) : '';
  const messages = $('stderr');
  messages.replaceChildren();
  if (outcome) {
    for (const piece of withEchoes(decode(outcome.stderr), s.run.answers)) {
      if (!piece.echo) {
        messages.append(piece.text);
        continue;
      }
      const echo = document.createElement('kbd');
      echo.className = 'echo';
      echo.textContent = piece.text;
      messages.append(echo);
    }
  }
  for (const id of ['console', 'stderr'])
    $(id).scrollTop = $(id).scrollHeight;
  if (resultsUrl)
    URL.revokeObjectURL(resultsUrl);
  resultsUrl = null;
  const link = $('results');
  const results = outcome?.results ?? null;
  if (results === null) {
    link.removeAttribute('href');
    link.setAttribute('aria-disabled', 'true');
    $('results-size').textContent = outcome ? '(not written)' : '';
  } else {
    resultsUrl = URL.createObjectURL(new Blob([results], {type: 'application/octet-stream'}));
    link.href = resultsUrl;
    link.removeAttribute('aria-disabled');
    $('results-size').textContent = `(${results.length} bytes, CR LF line ends)`;
  }
  if (s.phase === 'paused') {
    const input = $('answer');
    input.value = 'go';
    input.focus();
    input.select();
  }
}

// Where the page stands, in words; the exit status of an ended run also as data-exit.
export function showStatus(s) {
  document.body.dataset.state = s.phase;
  const status = $('status');
  status.textContent = statusText(s);
  const outcome = s.phase === 'ended' ? s.run.outcome : null;
  if (outcome && outcome.trap === null)
    status.dataset.exit = String(outcome.status);
  else
    delete status.dataset.exit;
  status.classList.toggle(
      'failed', s.phase === 'failed' || (outcome !== null && (outcome.status !== 0 || outcome.trap !== null)));
  $('run').disabled = ['loading', 'failed'].includes(s.phase);
}
