// A data folder written beforehand through the real data layer (on the
// loopback server), for flows that start from an existing database.

import { rm } from 'node:fs/promises';
import { iniciarServidor } from '../testes/servidor';

/** Runs `escrever` against a fresh data folder and returns the folder; the caller removes it. */
export async function dadosPreparados(escrever: () => Promise<void>): Promise<string> {
  const servidor = await iniciarServidor();
  try {
    await escrever();
  } finally {
    // Stopping closes the pool, so the database file is whole for the next program.
    await servidor.parar();
    await rm(servidor.documentos, { recursive: true, force: true });
  }
  return servidor.dados;
}
