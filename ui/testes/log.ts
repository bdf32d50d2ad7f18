// Log lines are sent without waiting for the host, so tests wait for the line
// they expect instead of reading the file once.

import { expect, vi } from 'vitest';
import { invocar } from '../data/ponte';
import type { ServidorDeTeste } from './servidor';

/** The log's lines without their timestamps. */
export async function linhasDoLog(servidor: ServidorDeTeste): Promise<string[]> {
  const texto = await servidor.lerLog();
  return texto
    .split('\n')
    .filter((linha) => linha !== '')
    .map((linha) => linha.replace(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d {2}/, ''));
}

/** Waits until a line equal to (or matching) `esperada` is in the log; returns the lines. */
export async function esperarLinha(servidor: ServidorDeTeste, esperada: string | RegExp): Promise<string[]> {
  return vi.waitFor(
    async () => {
      const linhas = await linhasDoLog(servidor);
      const achou = linhas.some((l) => (typeof esperada === 'string' ? l === esperada : esperada.test(l)));
      expect(achou, `log sem ${String(esperada)}:\n${linhas.join('\n')}`).toBe(true);
      return linhas;
    },
    { timeout: 5000, interval: 20 },
  );
}

/**
 * Writes `marca` and returns the log up to it: a line that should have been
 * sent before the mark and is missing was not sent at all.
 */
export async function linhasAte(servidor: ServidorDeTeste, marca: string): Promise<string[]> {
  await invocar('registrar_log', { texto: marca });
  const linhas = await esperarLinha(servidor, marca);
  return linhas.slice(0, linhas.indexOf(marca));
}
