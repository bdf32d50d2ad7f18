// Headless Chromium on a temporary profile, opened on the loopback server's
// page; the token in the address makes the server set its cookie.

import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import type { ServidorDeTeste } from '../testes/servidor';

export interface Navegador {
  pagina: Page;
  /** Uncaught page errors, kept so a test can tell a reported failure from a crash. */
  errosDaPagina: string[];
  fechar(): Promise<void>;
}

/** `idioma`: the browser's interface language, as a Chromium or Edge left in another language has it. */
export async function abrirNavegador(servidor: ServidorDeTeste, idioma?: string): Promise<Navegador> {
  const perfil = await mkdtemp(join(tmpdir(), 'quintabel-chromium-'));
  const contexto: BrowserContext = await chromium.launchPersistentContext(perfil, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    locale: idioma,
    viewport: { width: 1366, height: 820 },
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  const pagina = contexto.pages()[0] ?? (await contexto.newPage());
  const errosDaPagina: string[] = [];
  pagina.on('pageerror', (erro) => errosDaPagina.push(erro.message));
  await pagina.goto(`${servidor.url}/?token=${servidor.token}`);
  return {
    pagina,
    errosDaPagina,
    fechar: async () => {
      await contexto.close();
      await rm(perfil, { recursive: true, force: true });
    },
  };
}
