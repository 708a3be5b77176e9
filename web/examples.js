// The examples menu from build/web's examples.json: each network once (the test suite's copy of
// an example is left out), in groups a student understands.

const GROUPS = {
  'examples': 'Examples',
  'golden cases': 'From the test suite: edge cases and faulty data',
};

// [{label, entries: [{name, title}]}] in the index's order; a test case titled by its name in
// words ("no-convergence": "no convergence").
export function menuOf(index) {
  const seen = new Set();
  const groups = new Map();
  for (const e of index) {
    const bytes = e.data ?? e.case;
    if (seen.has(bytes))
      continue;
    seen.add(bytes);
    const label = GROUPS[e.group] ?? e.group;
    if (!groups.has(label))
      groups.set(label, []);
    const title = e.group === 'golden cases' ? e.title.replace(/[-_]+/g, ' ') : e.title;
    groups.get(label).push({name: e.name, title});
  }
  return [...groups].map(([label, entries]) => ({label, entries}));
}
