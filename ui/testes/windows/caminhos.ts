// The Windows program under Wine sees the Linux file system as drive Z:. Tests that run
// against it hold every path in the program's form (Z:\tmp\…), so that paths they build and
// paths the program answers compare as they do on Linux; these turn them back for Node.

const FORMA_WINDOWS = /^[A-Za-z]:\\/;

export function ehCaminhoWindows(valor: unknown): valor is string {
  return typeof valor === 'string' && FORMA_WINDOWS.test(valor);
}

/** Z:\tmp\a → /tmp/a; anything else as it is. */
export function paraLinux<T>(valor: T): T {
  if (!ehCaminhoWindows(valor)) return valor;
  return valor.slice(2).replaceAll('\\', '/') as T;
}

/** /tmp/a → Z:\tmp\a; anything else as it is. */
export function paraWindows<T>(valor: T): T {
  if (typeof valor !== 'string' || !valor.startsWith('/')) return valor;
  return `Z:${valor.replaceAll('/', '\\')}` as T;
}
