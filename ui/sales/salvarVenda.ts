import { gravarItens, transacao, type Executor } from '../data/banco';
import { arredondar } from '../data/formatos';
import type { FormaPagamento, Item } from '../data/tipos';
import { gerarParcelas, type PedidoPlano } from './parcelas';
import { gravarParcelas } from './recebimentos';
import { totalDosItens } from './totalDosItens';

/** A sale as the form holds it. */
export interface PedidoVenda {
  /** The sale being changed; none records a new one. */
  id?: number;
  /** The quote a new sale comes from. */
  orcamentoId?: number;
  /** 0 when no client was chosen. */
  clienteId: number;
  dataVenda: string;
  itens: readonly Item[];
  forma: FormaPagamento;
  meio: string;
  observacao: string;
  entrada: number;
  parcelas: number;
  primeiroVencimento: string;
  /** Replace the plan of a sale being changed; a new sale always gets its plan. */
  recalcular: boolean;
}

export function planoDaVenda(pedido: PedidoVenda): ReturnType<typeof gerarParcelas> {
  const plano: PedidoPlano = {
    forma: pedido.forma,
    total: totalDosItens(pedido.itens),
    dataVenda: pedido.dataVenda,
    entrada: pedido.entrada,
    parcelas: pedido.parcelas,
    primeiroVencimento: pedido.primeiroVencimento,
  };
  return gerarParcelas(plano);
}

/** What keeps a sale from being saved, as the notice shows it; none when it may be saved. */
export function impedimentoDaVenda(pedido: Pick<PedidoVenda, 'clienteId' | 'itens' | 'forma' | 'entrada'>): string | undefined {
  if (!pedido.clienteId) return 'Selecione o cliente.';
  if (pedido.itens.length === 0) return 'Adicione pelo menos um item.';
  if (pedido.forma === 'parcelado' && arredondar(pedido.entrada) >= totalDosItens(pedido.itens)) {
    return 'A entrada não pode ser igual ou maior que o total. Use “À vista”.';
  }
  return undefined;
}

/**
 * Writes the sale row, its items, the quote's link to it and, for a new sale or on request, a
 * fresh plan with the receipts it implies, all or nothing. Returns the sale's id.
 */
export async function salvarVenda(pedido: PedidoVenda, ex?: Executor): Promise<number> {
  const total = totalDosItens(pedido.itens);
  const campos = [pedido.clienteId, pedido.dataVenda, total, pedido.forma, pedido.meio, pedido.observacao];
  return transacao(async (t) => {
    let id: number;
    if (pedido.id !== undefined) {
      id = pedido.id;
      await t.executar(
        'UPDATE vendas SET cliente_id=$1, data_venda=$2, total=$3, forma_pagamento=$4, meio_pagamento=$5, observacao=$6 WHERE id=$7',
        [...campos, id],
      );
    } else {
      const { lastInsertId } = await t.executar(
        'INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento, meio_pagamento, observacao, orcamento_id) VALUES ($1,$2,$3,$4,$5,$6,$7)',
        [...campos, pedido.orcamentoId ?? null],
      );
      id = Number(lastInsertId);
      if (pedido.orcamentoId !== undefined) {
        await t.executar('UPDATE orcamentos SET venda_id = $1 WHERE id = $2', [id, pedido.orcamentoId]);
      }
    }
    await gravarItens('itens_venda', id, pedido.itens, t);
    if (pedido.id === undefined || pedido.recalcular) {
      await gravarParcelas(id, planoDaVenda(pedido), { clienteId: pedido.clienteId, meio: pedido.meio }, t);
    }
    return id;
  }, ex);
}
