// node:os for tests against the Windows program: the temporary folder in the program's form,
// so every folder a test makes is named as the program names it.
import os from 'os';
import { paraWindows } from './caminhos';

export * from 'os';
export const tmpdir = () => paraWindows(os.tmpdir());
export default { ...os, tmpdir };
