import { registrarLog } from '../data/banco';
import { mensagemErro } from './mensagemErro';
import type { Avisar, Tentar } from './servicos';

export function criarTentar(avisar: Avisar): Tentar {
  return async (acao, textoSucesso) => {
    try {
      await acao();
    } catch (erro) {
      const mensagem = mensagemErro(erro);
      registrarLog(`erro mostrado ao usuário: ${mensagem}`);
      avisar(mensagem, 'erro');
      return false;
    }
    if (textoSucesso !== undefined) avisar(textoSucesso);
    return true;
  };
}
