// node:path for tests against the Windows program: a path in the program's form is joined,
// split and resolved as Windows does; any other as on Linux.
import path from 'path';
import { ehCaminhoWindows } from './caminhos';

const escolher = (primeiro: unknown) => (ehCaminhoWindows(primeiro) ? path.win32 : path.posix);

export const sep = path.posix.sep;
export const delimiter = path.posix.delimiter;
export const posix = path.posix;
export const win32 = path.win32;
export const join = (...partes: string[]) => escolher(partes[0]).join(...partes);
export const resolve = (...partes: string[]) => escolher(partes[0]).resolve(...partes);
export const normalize = (p: string) => escolher(p).normalize(p);
export const dirname = (p: string) => escolher(p).dirname(p);
export const basename = (p: string, sufixo?: string) => escolher(p).basename(p, sufixo);
export const extname = (p: string) => escolher(p).extname(p);
export const relative = (de: string, para: string) => escolher(de).relative(de, para);
export const isAbsolute = (p: string) => escolher(p).isAbsolute(p);
export const parse = (p: string) => escolher(p).parse(p);
export const format = path.posix.format;
export const toNamespacedPath = (p: string) => p;
export default { sep, delimiter, posix, win32, join, resolve, normalize, dirname, basename, extname, relative, isAbsolute, parse, format, toNamespacedPath };
