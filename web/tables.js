// The exporter's bus and line tables as a student reads them: headings in words with their
// units (the CSV's own names as the headings' titles), and the columns that hold nothing (the
// case's bus numbers of a plain data file) left out.

import {parseCsv} from './csv.js';

export const HEADINGS = {
  bus: 'Bus',                case_bus: 'Case bus',         type: 'Type',
  vm_pu: '|V| (pu)',         va_deg: 'Angle (deg)',
  pd_mw: 'P load (MW)',      qd_mvar: 'Q load (Mvar)',
  pg_mw: 'P generated (MW)', qg_mvar: 'Q generated (Mvar)',
  p_injection_mw: 'P injected (MW)',        q_injection_mvar: 'Q injected (Mvar)',
  pg_data_mw: 'P generation, data (MW)',    qg_data_mvar: 'Q generation, data (Mvar)',
  v0_re_pu: 'Initial V, real (pu)',         v0_im_pu: 'Initial V, imaginary (pu)',
  line: 'Line',              from_bus: 'From bus',         to_bus: 'To bus',
  from_case_bus: 'From case bus',           to_case_bus: 'To case bus',
  r_pu: 'R (pu)',            x_pu: 'X (pu)',
  g_shunt_pu: 'G shunt (pu)',               b_shunt_pu: 'B shunt (pu)',
  p_from_mw: 'P sent, from end (MW)',       q_from_mvar: 'Q sent, from end (Mvar)',
  p_to_mw: 'P sent, to end (MW)',           q_to_mvar: 'Q sent, to end (Mvar)',
  p_loss_mw: 'P loss (MW)',  q_loss_mvar: 'Q loss (Mvar)',
  p_mismatch_mw: 'ΔP (MW)',                 q_mismatch_mvar: 'ΔQ (Mvar)',
};

// A CSV text as {columns: [{name, heading}], rows: [[field]]}: the columns with at least one
// field, in their order; an unknown name is its own heading.
export function readTable(text) {
  const [header = [], ...rows] = parseCsv(text);
  const kept = header.map((_, i) => i).filter((i) => rows.some((row) => (row[i] ?? '') !== ''));
  return {
    columns: kept.map((i) => ({name: header[i], heading: HEADINGS[header[i]] ?? header[i]})),
    rows: rows.map((row) => kept.map((i) => row[i] ?? '')),
  };
}

// Whether a field reads as a number (aligned right).
export const numeric = (field) => /^[-+]?(\d|\.\d)/.test(field);
