import { registrarLog } from '../../data/banco';
import { textoDoErro } from '../../data/textoDoErro';
import type { Avisar } from '../../data/interacao';

/** A failure that no screen handled: logged and shown with the "Erro: " prefix. */
export function relatarNaoTratado(erro: unknown, avisar: Avisar): void {
  const mensagem = textoDoErro(erro);
  registrarLog(`ERRO não tratado: ${mensagem}`);
  avisar(`Erro: ${mensagem}`, 'erro');
}
