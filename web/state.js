// The page's one state. Every pane is drawn from it by the views given to `watch`, so nothing on
// show can belong to older data or an older run; `update` is the only way it changes.
//
//   phase     loading | failed | ready | importing | running | paused | ended
//   data      the data file's bytes (the editor's text once it is edited), null until set
//   example   the name of the example these bytes are, or '' for one's own
//   caseFile  {name, bytes, data}: the case file the data were imported from, or null
//   imported  what the last import said ({name, args, status, stderr}), or null
//   note      a word beside the status (an opened file, an unreadable link)
//   run       the last run of these data: {answers, outcome, sweeps}, or null
//   solution  what the exporter made of that run's results: null while there is none,
//             {exports, picture} (picture null while it is drawn), or {none: true}
//   ticket    the number of the newest run or data change: an older run's work is dropped

export const state = {
  phase: 'loading',
  data: null,
  example: '',
  caseFile: null,
  imported: null,
  note: '',
  run: null,
  solution: null,
  ticket: 0,
};

const views = [];

export function watch(view) {
  views.push(view);
}

export function update(patch) {
  Object.assign(state, patch);
  for (const view of views)
    view(state);
}

// New data: every result of the old data goes with them.
export function setData(data, {example = '', caseFile = null, note = ''} = {}) {
  update({
    phase: state.phase === 'loading' || state.phase === 'failed' ? state.phase : 'ready',
    data,
    example,
    caseFile,
    imported: caseFile === null ? null : state.imported,
    note,
    run: null,
    solution: null,
    ticket: state.ticket + 1,
  });
}

// A ticket for work that may be superseded; `current(t)` is false once newer work began.
export function begin() {
  state.ticket += 1;
  return state.ticket;
}

export const current = (ticket) => ticket === state.ticket;

// Counters on the body for the tests and the benchmark: how many of a step have ended.
export const count = (name) => {
  document.body.dataset[name] = String(Number(document.body.dataset[name] ?? 0) + 1);
};
