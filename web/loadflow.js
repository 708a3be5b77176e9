// One run of the program as a console run: the data file and the operator's answers in, the two
// streams, the results file and the exit status out. A run is deterministic, so the state at
// the k-th pause is the run given k answers whose input then ends: at a pause the end of input
// stops the run exactly as any answer but "go" does, and nothing more is written.

import {runWasi} from './wasi.js';

export const DATA_FILE = 'ddidaMOX.dat';
export const RESULTS_FILE = 'dbarnode.res';
// The WebAssembly build's record of the sweeps, beside the results file.
export const SWEEPS_FILE = 'sweeps.bin';

// `data`: the data file's bytes, or null for a folder without one. `answers`: the lines typed
// at the pauses so far, without their line ends. Resolves to
//   { status, stdout, stderr, transcript, results, sweeps, paused, pauses, resumed, trap }
// with `paused` true when the run waits at a pause for an answer not given yet (the status is
// then that of a stop there), `pauses` the number of pauses reached and `resumed` of those
// resumed, `results` the bytes of dbarnode.res or null, `sweeps` the bytes of sweeps.bin or
// null (a run that made no iteration).
export async function runLoadflow(program, data, answers) {
  const encoder = new TextEncoder();
  const stdin = encoder.encode(answers.map((a) => a + '\n').join(''));
  const files = data === null ? {} : {[DATA_FILE]: data};
  const run = await runWasi(program, {files, stdin});
  const stderrText = new TextDecoder().decode(run.stderr);
  return {
    status: run.status,
    stdout: run.stdout,
    stderr: run.stderr,
    transcript: run.transcript,
    results: run.files[RESULTS_FILE] ?? null,
    sweeps: run.files[SWEEPS_FILE] ?? null,
    paused: run.inputEnded && run.trap === null,
    pauses: (stderrText.match(/^PAUSE$/gm) || []).length,
    resumed: (stderrText.match(/^RESUMED$/gm) || []).length,
    trap: run.trap,
  };
}

// The messages as a terminal shows them: after each pause's prompt the answer it read, as
// typed. Pieces {text, echo} in order; an answer not read yet is not shown.
export function withEchoes(stderrText, answers) {
  const pieces = [];
  const prompt = /^PAUSE\n[^\n]*\n/gm;
  let at = 0;
  let k = 0;
  for (let m; (m = prompt.exec(stderrText)) !== null && k < answers.length;) {
    const end = m.index + m[0].length;
    pieces.push({text: stderrText.slice(at, end), echo: false});
    pieces.push({text: answers[k++] + '\n', echo: true});
    at = end;
  }
  if (at < stderrText.length || pieces.length === 0)
    pieces.push({text: stderrText.slice(at), echo: false});
  return pieces;
}
