import { fileURLToPath } from 'node:url';
import { defineConfig, mergeConfig } from 'vitest/config';
import base from './vite.config';

// The integration tests against the Windows program under Wine (scripts/testar-interface-windows):
// the same tests, with Node's path, file and process modules taking and giving paths in the
// program's form (drive Z:, backslashes).
const shim = (arquivo: string) => fileURLToPath(new URL(`./testes/windows/${arquivo}`, import.meta.url));

export default mergeConfig(
  base,
  defineConfig({
    test: { env: { QUINTABEL_SERVIDOR_WINDOWS: '1' } },
    resolve: {
      alias: [
        { find: /^node:path$/, replacement: shim('path.ts') },
        { find: /^node:os$/, replacement: shim('os.ts') },
        { find: /^node:fs$/, replacement: shim('fs.ts') },
        { find: /^node:fs\/promises$/, replacement: shim('fsPromessas.ts') },
        { find: /^node:child_process$/, replacement: shim('processos.ts') },
      ],
    },
  }),
);
