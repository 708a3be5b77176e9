// The page as one HTML file (scripts/web --single): its style sheet, its modules and, in base64,
// the three programs, the examples and Graphviz, so that it works opened from file:// (a USB
// stick, an e-mail attachment), where a page can fetch nothing and import no module file.
//
//   node scripts/single-page.mjs build/web      writes build/web/loadflow.html
//
// The modules become one: each one's body in a function of its own, in an order where every
// module comes after those it imports, its exports returned and its imports taken from them.
// This holds for the page's own modules only: imports `{a, b as c} from './x.js'` at the top,
// exports by `export function`, `export async function`, `export const` or `export class`.

import {readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node scripts/single-page.mjs FOLDER');
  process.exit(2);
}
const read = (name) => readFileSync(path.join(folder, name));

const IMPORT = /^import\s*\{([^}]*)\}\s*from\s*'\.\/([\w-]+\.js)';[ \t]*\n/gm;
const EXPORT = /^export\s+((?:async\s+)?function\*?|const|let|class)\s+([\w$]+)/gm;
const ENTRY = 'app.js';

const modules = new Map();  // name -> {imports: [[names, from]], body, exports}
function load(name) {
  if (modules.has(name))
    return;
  const text = read(name).toString();
  const imports = [...text.matchAll(IMPORT)].map((m) => [m[1], m[2]]);
  const exports = [...text.matchAll(EXPORT)].map((m) => m[2]);
  const body = text.replace(IMPORT, '').replace(EXPORT, (_, kind, id) => `${kind} ${id}`);
  if (/^\s*(import|export)\b/m.test(body))
    throw new Error(`${name}: an import or export of another form`);
  modules.set(name, {imports, body, exports});
  for (const [, from] of imports)
    load(from);
}
load(ENTRY);

const order = [];
const placing = new Set();
function place(name) {
  if (order.includes(name))
    return;
  if (placing.has(name))
    throw new Error(`${name}: modules that import each other`);
  placing.add(name);
  for (const [, from] of modules.get(name).imports)
    place(from);
  order.push(name);
}
place(ENTRY);

const id = (name) => '$module_' + name.replace(/\W/g, '_');
const bundle = order.map((name) => {
  const {imports, body, exports} = modules.get(name);
  const taken = imports.map(([names, from]) => {
    const list = names.split(',').map((n) => n.trim()).filter(Boolean).map((n) => n.replace(/\s+as\s+/, ': '));
    return `const {${list.join(', ')}} = ${id(from)};\n`;
  });
  return `// ${name}\nconst ${id(name)} = (() => {\n${taken.join('')}${body}\nreturn {${exports.join(', ')}};\n})();\n`;
}).join('\n');

const base64 = (name) => read(name).toString('base64');
const files = {};
for (const name of ['loadflow.wasm', 'loadflow-import.wasm', 'loadflow-export.wasm', 'examples.json',
                    'graphviz/index.js'])
  files[name] = base64(name);

// Nothing in them may end the script element early.
const safe = (text) => text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
let html = read('index.html').toString();
const sheet = '<link rel="stylesheet" href="style.css">';
const script = '<script type="module" src="app.js"></script>';
if (!html.includes(sheet) || !html.includes(script))
  throw new Error('index.html: no style sheet or module where they were');
html = html.replace(sheet, () => `<style>\n${read('style.css')}</style>`)
           .replace(script, () => `<script>globalThis.LOADFLOW_FILES = ${JSON.stringify(files)};</script>\n` +
                    `  <script type="module">\n${safe(bundle)}</script>`);
const out = path.join(folder, 'loadflow.html');
writeFileSync(out, html);
console.log(`${out}: ${Buffer.byteLength(html)} bytes`);
