// "How good is this answer?": the panel for what tells how far the solution is from the exact
// one (its residual, an independent reference, the terms of a sweep). Each renderer is its own
// module that registers here; the page calls them after every run that reaches the voltages,
// once the exporter has made the solution, and empties the panel when the data change.
//
//   addQualityRenderer((context, panel) => { ... })
//
// context: {data, results, sweeps, json, caseFile}: the data file's bytes, dbarnode.res, the
//   parsed sweep record (convergence.js, or null), the exporter's JSON parsed, and the case
//   file ({name, bytes}) the buses are named by, or null.
// panel:   {residual, reference, sweepTerms}: the panel's three containers, emptied before.

const renderers = [];

export function addQualityRenderer(render) {
  renderers.push(render);
}

const $ = (id) => document.getElementById(id);
const containers = () =>
    ({residual: $('residual'), reference: $('reference'), sweepTerms: $('sweep-terms')});

let shown;

// The panel, drawn from the state: shown with a solution, each renderer called once for it.
export function showQuality(s) {
  const exports = s.solution?.exports ?? null;
  $('quality').hidden = exports === null;
  if (exports === shown)
    return;
  shown = exports;
  const panel = containers();
  for (const box of Object.values(panel))
    box.replaceChildren();
  if (exports === null)
    return;
  const context = {
    data: s.run.data,
    results: s.run.outcome.results,
    sweeps: s.run.sweeps,
    json: JSON.parse(new TextDecoder().decode(exports.json)),
    caseFile: exports.caseFile,
  };
  for (const render of renderers) {
    try {
      render(context, panel);
    } catch (e) {
      console.error(e);
    }
  }
}
