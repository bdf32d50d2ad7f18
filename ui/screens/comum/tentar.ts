import { registrarLog } from '../../data/banco';
import { textoDoErro } from '../../data/textoDoErro';
import type { Avisar, Tentar } from '../../data/interacao';

export function criarTentar(avisar: Avisar): Tentar {
  return async (acao, textoSucesso) => {
    try {
      await acao();
    } catch (erro) {
      const mensagem = textoDoErro(erro);
      registrarLog(`erro mostrado ao usuário: ${mensagem}`);
      avisar(mensagem, 'erro');
      return false;
    }
    if (textoSucesso !== undefined) avisar(textoSucesso);
    return true;
  };
}
