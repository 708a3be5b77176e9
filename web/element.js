// An element made in one call: its attributes ("text" its text) and its children.

export function make(name, attrs = {}, ...children) {
  const e = document.createElement(name);
  for (const [k, v] of Object.entries(attrs)) {
    if (k === 'text')
      e.textContent = v;
    else
      e.setAttribute(k, String(v));
  }
  e.append(...children);
  return e;
}
