/**
 * A file inside a folder the host named, joined with the separator that
 * folder already uses, so the same code serves native paths of any platform.
 */
export function juntarCaminho(pasta: string, arquivo: string): string {
  const ultimo = Math.max(pasta.lastIndexOf('/'), pasta.lastIndexOf('\\'));
  const separador = ultimo >= 0 ? pasta[ultimo] : '/';
  return pasta.endsWith(separador) ? pasta + arquivo : pasta + separador + arquivo;
}
