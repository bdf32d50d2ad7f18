import { defineConfig } from 'vitest/config';

// The performance benchmark (scripts/medir-desempenho): the product's own
// engine on the suite's Xvfb screen, one program at a time. Not part of ./test.
export default defineConfig({
  test: {
    include: ['medidas/**/*.medida.ts'],
    environment: 'node',
    globalSetup: ['e2e/ambienteProduto.ts'],
    testTimeout: 3600000,
    hookTimeout: 120000,
    fileParallelism: false,
    maxWorkers: 1,
  },
});
