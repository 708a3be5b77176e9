// The panel "How good is this answer?" filled for each solution: the residual and Newton's
// answer from the exporter's JSON, and every term of a sweep from the program's own record.
// The control "run again at a tolerance a hundred times smaller" puts the changed data file in
// the editor and runs it with every pause answered.

import {showAnswerCheck} from './answer_view.js';
import {loadedProgram, run} from './run.js';
import {setData} from './state.js';
import {showSweepTerms} from './sweep_terms_view.js';

function runTighter(bytes) {
  setData(bytes, {note: 'The data file with the tolerance a hundred times smaller.'});
  run(['go', 'go', 'go', 'go']);
}

// The panel's renderer (quality.js calls it with the solution's context and the containers).
export function answerCheck({data, sweeps, json}, {residual, reference, sweepTerms}) {
  showAnswerCheck(residual, reference, json, {data, tol: sweeps?.tol ?? null, onRerun: runTighter});
  showSweepTerms(sweepTerms, {program: loadedProgram(), data, sweeps});
}
