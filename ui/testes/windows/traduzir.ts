import { paraLinux, paraWindows } from './caminhos';

/** Every path argument (also inside arrays, as argv lists are) turned to Linux form. */
function argumentos(lista: unknown[]): unknown[] {
  return lista.map((a) => (Array.isArray(a) ? a.map(paraLinux) : paraLinux(a)));
}

/**
 * The module's functions taking paths in the program's form; the ones named in `devolvemCaminho`
 * answer in it too (a folder a test creates is then named as the program names it).
 */
export function traduzirModulo<M extends object>(modulo: M, devolvemCaminho: readonly string[] = []): M {
  const traduzido: Record<string, unknown> = {};
  for (const [nome, valor] of Object.entries(modulo)) {
    if (typeof valor !== 'function' || /^[A-Z]/.test(nome)) {
      traduzido[nome] = valor;
      continue;
    }
    const funcao = valor as (...a: unknown[]) => unknown;
    traduzido[nome] = devolvemCaminho.includes(nome)
      ? (...a: unknown[]) => {
          const r = funcao(...argumentos(a));
          return r instanceof Promise ? r.then(paraWindows) : paraWindows(r);
        }
      : (...a: unknown[]) => funcao(...argumentos(a));
  }
  return traduzido as M;
}
