import { transacao, type Executor } from '../data/banco';
import { removerAbatimentosDaVenda } from './recebimentos';

/**
 * Deletes a sale with its items, installments and the receipts that paid only it. A receipt
 * shared with other sales stays, reduced to what it paid there; a quote turned into this
 * sale becomes open again.
 */
export async function excluirVenda(vendaId: number, ex?: Executor): Promise<void> {
  await transacao(async (t) => {
    await removerAbatimentosDaVenda(vendaId, t);
    await t.executar('DELETE FROM parcelas WHERE venda_id = $1', [vendaId]);
    await t.executar('DELETE FROM itens_venda WHERE venda_id = $1', [vendaId]);
    await t.executar('UPDATE orcamentos SET venda_id = NULL WHERE venda_id = $1', [vendaId]);
    await t.executar('DELETE FROM vendas WHERE id = $1', [vendaId]);
  }, ex);
}
