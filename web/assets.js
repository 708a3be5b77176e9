// Where the page's other files come from: the folder beside it, or, in the one-file page
// (scripts/web --single), the page itself, which holds them in base64 in LOADFLOW_FILES so that
// it works from file:// where nothing can be fetched.

const embedded = globalThis.LOADFLOW_FILES ?? null;

function embeddedBytes(name) {
  const binary = atob(embedded[name]);
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

export async function fileBytes(url) {
  if (embedded && url.replace(/^\.\//, '') in embedded)
    return embeddedBytes(url.replace(/^\.\//, ''));
  const response = await fetch(url);
  if (!response.ok)
    throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

export const compileModule = async (url) => WebAssembly.compile(await fileBytes(url));

// A JavaScript module by its address; from the page's own bytes through a blob: address.
export async function importModule(url) {
  if (!embedded)
    return import(url);
  const blob = new Blob([await fileBytes(url)], {type: 'text/javascript'});
  const address = URL.createObjectURL(blob);
  try {
    return await import(address);
  } finally {
    URL.revokeObjectURL(address);
  }
}
