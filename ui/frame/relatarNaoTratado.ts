import { registrarLog } from '../data/banco';
import { mensagemErro } from './mensagemErro';
import type { Avisar } from './servicos';

/** A failure that no screen handled: logged and shown with the "Erro: " prefix. */
export function relatarNaoTratado(erro: unknown, avisar: Avisar): void {
  const mensagem = mensagemErro(erro);
  registrarLog(`ERRO não tratado: ${mensagem}`);
  avisar(`Erro: ${mensagem}`, 'erro');
}
