// node:fs for tests against the Windows program: paths in the program's form reach Linux.
import fs from 'fs';
import { traduzirModulo } from './traduzir';

const t = traduzirModulo(fs, ['mkdtempSync', 'realpathSync']);
export const { closeSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, statSync, utimesSync, writeFileSync, writeSync, constants } = t;
export default t;
