import { nativo, registrarLog } from '../data/banco';
import type { Avisar } from '../data/interacao';

/**
 * Shows, as an error notice, what the host could not do at start (a restore it did not complete). The
 * host tells it once per run, so a reloaded page shows nothing again. A failed request shows nothing:
 * the host has logged the reason already.
 */
export async function mostrarAvisoDeInicio(avisar: Avisar): Promise<void> {
  let aviso: string | null;
  try {
    aviso = await nativo.avisoDeInicio();
  } catch {
    return;
  }
  if (!aviso) return;
  registrarLog(`erro mostrado ao usuário: ${aviso}`);
  avisar(aviso, 'erro');
}
