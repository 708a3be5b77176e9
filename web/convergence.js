// The convergence plots: the measure of every sweep on a logarithmic scale with the tolerance
// drawn, and |V| of one bus per sweep. Plain SVG, drawn at the pane's own width so that its
// text keeps its size on a phone. The data are the program's sweeps.bin (see solver/sweep_log.h).

const SVG = 'http://www.w3.org/2000/svg';
const HEIGHT = 230;
const MARGIN = {
  left: 92,
  right: 14,
  top: 14,
  bottom: 40
};
// Beyond this many sweeps the line is drawn through the extremes of each pixel's sweeps, and
// the points are left out: they would only blot.
const MAX_MARKERS = 150;

// { tol, buses, k: [], err: [], v: [[re, im, ...]] } from the file's bytes, or null.
export function parseSweeps(bytes) {
  if (bytes === null || bytes.length < 8)
    return null;
  const data = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
  const buses = data.getInt32(4, true);
  const record = 8 + 8 * buses;
  if (buses < 0 || (bytes.length - 8) % record !== 0)
    return null;
  const sweeps = {tol: data.getFloat32(0, true), buses, k: [], err: [], v: []};
  for (let at = 8; at < bytes.length; at += record) {
    sweeps.k.push(data.getInt32(at, true));
    sweeps.err.push(data.getFloat32(at + 4, true));
    const v = new Float64Array(2 * buses);
    for (let j = 0; j < 2 * buses; j++)
      v[j] = data.getFloat32(at + 8 + 4 * j, true);
    sweeps.v.push(v);
  }
  return sweeps;
}

// |V| of bus `bus` (from 1) in every sweep.
export function magnitudes(sweeps, bus) {
  return sweeps.v.map((v) => Math.hypot(v[2 * bus - 2], v[2 * bus - 1]));
}

// Over a loop: up to kMaxSweeps values, more than a call's arguments may take.
export const least = (list) => list.reduce((a, b) => Math.min(a, b), Infinity);
export const greatest = (list) => list.reduce((a, b) => Math.max(a, b), -Infinity);

const el = (name, attrs = {}, text = null) => {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs))
    e.setAttribute(k, String(v));
  if (text !== null)
    e.textContent = text;
  return e;
};

// A value as a reader takes it in: four figures, a power of ten where it is small or large.
export const short = (x) => {
  if (x === 0 || !Number.isFinite(x))
    return String(x);
  const a = Math.abs(x);
  return a < 1e-3 || a >= 1e5 ? x.toExponential(2) : String(Number(x.toPrecision(4)));
};

// The summary of a run's sweeps: the last measure against the tolerance, with the digits that
// tell them apart; the sweeps stop once the measure is no greater than the tolerance.
export function lastMeasure(err, tol, n) {
  const [e, t] = apart(err, tol);
  const sweeps = `${n} sweep${n === 1 ? '' : 's'}`;
  if (Number.isNaN(err))
    return `${sweeps}; the last convergence measure (${MEASURE}) is not a number.`;
  return `${sweeps}; the last convergence measure (${MEASURE}) ${e} is ` +
      (err <= tol ? `within the tolerance ${t}: converged.` : `above the tolerance ${t}.`);
}

// Two values as texts with enough significant digits (3 to 9) to tell them apart, as a last
// measure from the tolerance it is held to.
export function apart(a, b) {
  const text = (x, digits) =>
      x === 0 || !Number.isFinite(x) ? String(x) : x.toExponential(digits - 1);
  let digits = 3;
  while (digits < 9 && a !== b && text(a, digits) === text(b, digits))
    ++digits;
  return [text(a, digits), text(b, digits)];
}

// What the convergence measure is, as the summary and the plot say it.
export const MEASURE = 'the modulus of the sum of one sweep\'s voltage changes, |Σ ΔV|';

// Round steps (1, 2 or 5 times a power of ten) for about `count` ticks over [lo, hi], or a few
// more.
function ticks(lo, hi, count) {
  const raw = (hi - lo) / count;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= 0.7 * raw);
  const list = [];
  for (let t = Math.ceil(lo / step) * step; t <= hi + step * 1e-9; t += step)
    list.push(Number(t.toPrecision(12)));
  return list;
}

// The indices of the sweeps to draw a line through: all, or the first, the least, the greatest
// and the last of each pixel's run of sweeps, in order.
function traced(values, width) {
  if (values.length <= 2 * width)
    return values.map((_, i) => i);
  const keep = [];
  const per = values.length / width;
  for (let p = 0; p < width; p++) {
    const from = Math.floor(p * per);
    const to = Math.min(values.length, Math.floor((p + 1) * per));
    let lo = from;
    let hi = from;
    for (let i = from; i < to; i++) {
      if (values[i] < values[lo])
        lo = i;
      if (values[i] > values[hi])
        hi = i;
    }
    keep.push(...new Set([from, Math.min(lo, hi), Math.max(lo, hi), to - 1]));
  }
  return keep;
}

// One plot into `svg` (emptied first): values against the sweeps 1..n. `log` for a logarithmic
// y axis; `line` a value drawn across as a dashed line with its label.
function plot(svg, {width, k, values, log, line = null, yLabel, title, desc}) {
  svg.replaceChildren();
  svg.setAttribute('width', width);
  svg.setAttribute('height', HEIGHT);
  svg.setAttribute('viewBox', `0 0 ${width} ${HEIGHT}`);
  const titleId = svg.id + '-title';
  const descId = svg.id + '-desc';
  svg.setAttribute('aria-labelledby', titleId);
  svg.setAttribute('aria-describedby', descId);
  svg.append(el('title', {id: titleId}, title), el('desc', {id: descId}, desc));

  const x0 = MARGIN.left;
  const x1 = width - MARGIN.right;
  const y0 = HEIGHT - MARGIN.bottom;
  const y1 = MARGIN.top;
  const n = k.length;
  // A measure of 0 has no place on a log scale: it sits on the axis.
  const shown = values.filter((v) => Number.isFinite(v) && (!log || v > 0));
  if (line !== null && Number.isFinite(line) && (!log || line > 0))
    shown.push(line);
  // Nothing finite (a sweep that broke down at once): an empty frame, not NaN coordinates.
  if (shown.length === 0)
    shown.push(log ? 1 : 0);
  let lo = least(shown);
  let hi = greatest(shown);
  if (log) {
    lo = Math.floor(Math.log10(lo));
    hi = Math.ceil(Math.log10(hi));
    if (hi === lo)
      hi = lo + 1;
  } else {
    const pad = Math.max((hi - lo) * 0.08, Math.abs(hi) * 1e-6, 1e-9);
    lo -= pad;
    hi += pad;
  }
  const ofValue = (v) => {
    const t = log ? (v > 0 ? Math.log10(v) : lo) : v;
    return y0 - ((Math.min(Math.max(t, lo), hi) - lo) / (hi - lo)) * (y0 - y1);
  };
  const kMax = Math.max(n, 2);
  const ofSweep = (s) => x0 + ((s - 1) / (kMax - 1)) * (x1 - x0);

  const axes = el('g', {class: 'axes'});
  axes.append(el('rect', {x: x0, y: y1, width: x1 - x0, height: y0 - y1, class: 'frame'}));
  // As many sweep labels as fit side by side with room between them.
  const labelWidth = 8 * String(kMax).length + 28;
  for (const s of ticks(1, kMax, Math.max(2, Math.floor((x1 - x0) / labelWidth)))
           .filter((s) => s >= 1 && s <= Math.max(n, 1) && Number.isInteger(s))) {
    const x = ofSweep(s);
    axes.append(el('line', {x1: x, x2: x, y1: y0, y2: y0 + 5}));
    // A label at the right end ends there, inside the picture.
    const anchor = x1 - x < 4 * String(s).length ? 'end' : 'middle';
    axes.append(el('text', {x, y: y0 + 18, 'text-anchor': anchor}, String(s)));
  }
  axes.append(el('text', {x: (x0 + x1) / 2, y: HEIGHT - 4, 'text-anchor': 'middle'}, 'sweep'));
  const yTicks = log ? ticks(lo, hi, 5).filter(Number.isInteger) : ticks(lo, hi, 5);
  for (const t of yTicks) {
    const y = ofValue(log ? 10 ** t : t);
    axes.append(el('line', {x1: x0, x2: x1, y1: y, y2: y, class: 'grid'}));
    const label = el('text', {x: x0 - 6, y: y + 4, 'text-anchor': 'end'});
    if (log) {
      label.textContent = '10';
      label.append(el('tspan', {dy: -6, 'font-size': '0.75em'}, String(t).replace('-', '−')));
    } else {
      label.textContent =
          t.toFixed(Math.max(0, -Math.floor(Math.log10(yTicks[1] - yTicks[0] || 1))));
    }
    axes.append(label);
  }
  axes.append(
      el('text', {
        x: 12,
        y: (y0 + y1) / 2,
        transform: `rotate(-90 12 ${(y0 + y1) / 2})`,
        'text-anchor': 'middle'
      },
         yLabel));
  svg.append(axes);

  if (line !== null && Number.isFinite(line) && (!log || line > 0)) {
    const y = ofValue(line);
    svg.append(el('line', {x1: x0, x2: x1, y1: y, y2: y, class: 'tolerance'}));
    // Under the line at the left, where a falling measure has not come yet; above it when the
    // line is at the bottom.
    const below = y + 16 < y0;
    svg.append(
        el('text', {x: x0 + 6, y: below ? y + 15 : y - 6, class: 'tolerance-label'},
           `tolerance ${short(line)}`));
  }

  const keep = traced(values, x1 - x0).filter((i) => Number.isFinite(values[i]));
  svg.append(el('polyline', {
    class: 'trace',
    points:
        keep.map((i) => `${ofSweep(k[i]).toFixed(1)},${ofValue(values[i]).toFixed(1)}`).join(' '),
  }));
  if (n <= MAX_MARKERS) {
    const points = el('g', {class: 'points'});
    values.forEach((v, i) => {
      if (!Number.isFinite(v))
        return;
      const dot = el('circle', {cx: ofSweep(k[i]), cy: ofValue(v), r: 3.5, class: 'sweep'});
      dot.append(el('title', {}, `sweep ${k[i]}: ${short(v)}`));
      points.append(dot);
    });
    svg.append(points);
  }
}

// Draws both plots for `sweeps` at the width of `box`; `bus` the bus of the second.
export function drawConvergence(sweeps, bus, {measureSvg, voltageSvg, box}) {
  const width = Math.max(260, Math.floor(box.clientWidth));
  const n = sweeps.k.length;
  const last = sweeps.err[n - 1];
  plot(measureSvg, {
    width,
    k: sweeps.k,
    values: sweeps.err,
    log: true,
    line: sweeps.tol,
    yLabel: '|Σ ΔV| (pu)',
    title: `Convergence measure per sweep (${MEASURE}, logarithmic), with the tolerance`,
    desc: `${n} sweeps; the measure goes from ${short(sweeps.err[0])} to ${short(last)}, ` +
        `the tolerance is ${short(sweeps.tol)}.`,
  });
  const m = magnitudes(sweeps, bus);
  plot(voltageSvg, {
    width,
    k: sweeps.k,
    values: m,
    log: false,
    yLabel: `|V${bus}| (pu)`,
    title: `Voltage magnitude of bus ${bus} per sweep`,
    desc: `${n} sweeps; |V| of bus ${bus} goes from ${short(m[0])} to ${short(m[n - 1])} pu.`,
  });
}

const $ = (id) => document.getElementById(id);
const boxes = () => ({measureSvg: $('measure-plot'), voltageSvg: $('voltage-plot'), box: $('plots')});
let shown;  // the sweeps on show
let drawnWidth = 0;

function redraw() {
  if (!shown || shown.k.length === 0)
    return;
  drawnWidth = $('plots').clientWidth;
  drawConvergence(shown, Number($('bus').value), boxes());
}

// The plots of a run that reached the iteration, drawn from the state; hidden for one that did
// not. The chosen bus stays while the network has it; at first the bus whose voltage moves most.
export function showConvergence(s) {
  const sweeps = s.run?.sweeps ?? null;
  $('convergence').hidden = sweeps === null;
  if (sweeps === shown)
    return;
  shown = sweeps;
  if (sweeps === null)
    return;
  const n = sweeps.k.length;
  $('plots').hidden = n === 0;
  $('convergence-summary').textContent = n === 0 ?
      `No sweep was made (tolerance ${short(sweeps.tol)}).` :
      lastMeasure(sweeps.err[n - 1], sweeps.tol, n);
  if (n === 0)
    return;
  const busSelect = $('bus');
  if (busSelect.options.length !== sweeps.buses) {
    busSelect.replaceChildren();
    for (let i = 1; i <= sweeps.buses; i++)
      busSelect.add(new Option(`bus ${i}`, String(i)));
    let moving = 1;
    let most = 0;  // the widest range of |V| so far
    for (let i = 1; i <= sweeps.buses; i++) {
      const m = magnitudes(sweeps, i).filter(Number.isFinite);
      const range = greatest(m) - least(m);
      if (range > most) {
        moving = i;
        most = range;
      }
    }
    busSelect.value = String(moving);
  }
  redraw();
}

// The bus menu and the pane's width redraw the plots: drawn at the pane's width, the text keeps
// its size.
export function watchPlots() {
  $('bus').addEventListener('change', redraw);
  new ResizeObserver(() => {
    if ($('plots').clientWidth !== drawnWidth)
      redraw();
  }).observe($('plots'));
}
