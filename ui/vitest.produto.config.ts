import { defineConfig } from 'vitest/config';

// End-to-end flows in the product's own engine: build/quintabel driven by
// WebKitWebDriver on one Xvfb screen, one program at a time.
export default defineConfig({
  test: {
    include: ['e2e/**/*.produto.ts'],
    environment: 'node',
    globalSetup: ['e2e/ambienteProduto.ts'],
    testTimeout: 120000,
    hookTimeout: 120000,
    fileParallelism: false,
    maxWorkers: 1,
  },
});
