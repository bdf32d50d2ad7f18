import { availableParallelism } from 'node:os';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// The host carries dist/ inside the executable, so the build must be
// self-contained: no CDN, no source maps, relative asset paths.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: './',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 2000,
  },
  server: {
    // Development against the loopback server: QUINTABEL_SERVIDOR=http://127.0.0.1:PORT
    // and QUINTABEL_TOKEN=... (see README).
    proxy: process.env.QUINTABEL_SERVIDOR
      ? {
          '/api': {
            target: process.env.QUINTABEL_SERVIDOR,
            changeOrigin: true,
            headers: { 'X-Quintabel-Token': process.env.QUINTABEL_TOKEN ?? '' },
          },
        }
      : undefined,
  },
  test: {
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
    environment: 'node',
    // A file spends much of its time waiting on its own loopback server: a worker for every
    // core, not one fewer, keeps the machine busy.
    maxWorkers: availableParallelism(),
    testTimeout: 30000,
    hookTimeout: 30000,
  },
});
