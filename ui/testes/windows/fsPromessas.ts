// node:fs/promises for tests against the Windows program: paths in the program's form reach Linux.
import fs from 'fs/promises';
import { traduzirModulo } from './traduzir';

const t = traduzirModulo(fs, ['mkdtemp', 'realpath']);
export const { chmod, mkdir, mkdtemp, readFile, readdir, readlink, rm, rmdir, stat, symlink, writeFile } = t;
export default t;
