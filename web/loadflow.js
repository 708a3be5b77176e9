// One run of the program as a console run: the data file and the operator's answers in, the two
// streams, the results file and the exit status out. A run is deterministic, so the state at
// the k-th pause is the run given k answers whose input then ends: at a pause the end of input
// stops the run exactly as any answer but "go" does, and nothing more is written.

import {runWasi} from './wasi.js';

export const DATA_FILE = 'ddidaMOX.dat';
export const RESULTS_FILE = 'dbarnode.res';
export const PAUSES = 4;
// The WebAssembly build's record of the sweeps, beside the results file.
export const SWEEPS_FILE = 'sweeps.bin';

export async function loadProgram(url) {
  const response = await fetch(url);
  if (!response.ok)
    throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

// `data`: the data file's bytes, or null for a folder without one. `answers`: the lines typed
// at the pauses so far, without their line ends. Resolves to
//   { status, stdout, stderr, transcript, results, sweeps, paused, pauses, trap }
// with `paused` true when the run waits at a pause for an answer not given yet (the status is
// then that of a stop there), `pauses` the number of pauses reached, `results` the bytes of
// dbarnode.res or null, `sweeps` the bytes of sweeps.bin or null (a run that made no iteration).
export async function runLoadflow(program, data, answers) {
  const encoder = new TextEncoder();
  const stdin = encoder.encode(answers.map((a) => a + '\n').join(''));
  const files = data === null ? {} : {[DATA_FILE]: data};
  const run = await runWasi(program, {files, stdin});
  const stderrText = new TextDecoder().decode(run.stderr);
  const pauses = (stderrText.match(/^PAUSE$/gm) || []).length;
  return {
    status: run.status,
    stdout: run.stdout,
    stderr: run.stderr,
    transcript: run.transcript,
    results: run.files[RESULTS_FILE] ?? null,
    sweeps: run.files[SWEEPS_FILE] ?? null,
    paused: run.inputEnded && run.trap === null,
    pauses,
    trap: run.trap,
  };
}

// The data file's bytes as the fragment carries them: base64url, without padding.
export function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes of a base64url text (padding optional); null when it is not one.
export function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*={0,2}$/.test(text))
    return null;
  const plain = text.replace(/=+$/, '').replace(/-/g, '+').replace(/_/g, '/');
  if (plain.length % 4 === 1)
    return null;
  try {
    const binary = atob(plain + '='.repeat((4 - (plain.length % 4)) % 4));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}
