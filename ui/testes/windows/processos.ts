// node:child_process for tests against the Windows program: paths in the program's form, also
// inside argument lists, reach the Linux tools (sqlite3, the program's own wrapper).
import processos from 'child_process';
import { traduzirModulo } from './traduzir';

const t = traduzirModulo(processos);
export const { execFile, execFileSync, spawn, spawnSync } = t;
export default t;
