import { consulta, executar, primeiro, transacao, type Executor } from '../data/banco';
import { arredondar } from '../data/formatos';
import type { EntradaPlano, Recebimento } from '../data/tipos';
import { EPSILON } from './parcelas';
import { quitada, sqlEmAberto, sqlTotalDeParcelas } from './devido';

export { EPSILON };

/** Credit of part of a receipt to one installment. */
export interface PedidoAlocacao {
  parcelaId: number;
  valor: number;
}

export interface PedidoRecebimento {
  clienteId: number;
  data: string;
  meio: string;
  observacao?: string;
  alocacoes: PedidoAlocacao[];
}

export interface PedidoRecebimentoCliente {
  clienteId: number;
  valor: number;
  data: string;
  meio: string;
  observacao?: string;
}

export interface ParcelaAberta {
  id: number;
  venda_id: number;
  numero: number;
  valor: number;
  pago: number;
  data_vencimento: string;
  total_parcelas: number;
}

export interface RecebimentoDaVenda extends Recebimento {
  cliente: string;
  abatido: number;
  parcelas: string;
}

export interface RecebimentoDoCliente extends Recebimento {
  cliente: string;
}

export interface PagamentoPlano {
  clienteId: number;
  meio: string;
}

// Reads outside a transaction go straight to the shared connection; built on call because
// the data layer re-exports this module and may still be loading when this one is.
function leitor(ex?: Executor): Executor {
  return ex ?? { consulta, primeiro, executar };
}

export async function sincronizarParcelas(ids: number[], ex?: Executor): Promise<void> {
  await transacao(async (t) => {
    for (const id of new Set(ids)) {
      const linha = await t.primeiro<{ valor: number; pago: number; ultima: string | null }>(
        'SELECT p.valor, p.recebido AS pago, (SELECT MAX(r.data) FROM recebimento_parcelas rp JOIN recebimentos r ON r.id = rp.recebimento_id WHERE rp.parcela_id = p.id) AS ultima FROM parcelas p WHERE p.id = $1',
        [id],
      );
      if (!linha) continue;
      const paga = quitada(linha.valor, linha.pago);
      await t.executar('UPDATE parcelas SET status = $1, data_pagamento = $2 WHERE id = $3', [
        paga ? 'pago' : 'pendente',
        paga ? linha.ultima : null,
        id,
      ]);
    }
  }, ex);
}

export async function registrarRecebimento(pedido: PedidoRecebimento, ex?: Executor): Promise<number> {
  const alocacoes = pedido.alocacoes
    .map((a) => ({ parcelaId: a.parcelaId, valor: arredondar(a.valor) }))
    .filter((a) => a.valor > 0);
  const valor = arredondar(alocacoes.reduce((soma, a) => soma + a.valor, 0));
  if (!(valor > 0)) throw new Error('Informe um valor maior que zero.');

  return transacao(async (t) => {
    const { lastInsertId } = await t.executar(
      'INSERT INTO recebimentos (cliente_id, data, valor, meio, observacao) VALUES ($1, $2, $3, $4, $5)',
      [pedido.clienteId, pedido.data, valor, pedido.meio, pedido.observacao ?? ''],
    );
    const recebimentoId = Number(lastInsertId);
    for (const a of alocacoes) {
      await t.executar(
        'INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES ($1, $2, $3)',
        [recebimentoId, a.parcelaId, a.valor],
      );
    }
    await sincronizarParcelas(
      alocacoes.map((a) => a.parcelaId),
      t,
    );
    return recebimentoId;
  }, ex);
}

export async function parcelasAbertasDoCliente(clienteId: number, ex?: Executor): Promise<ParcelaAberta[]> {
  return leitor(ex).consulta<ParcelaAberta>(
    `SELECT ps.id, ps.venda_id, ps.numero, ps.valor, ps.pago, ps.data_vencimento, ${sqlTotalDeParcelas('ps.venda_id')} AS total_parcelas FROM parcelas_saldo ps JOIN vendas v ON v.id = ps.venda_id WHERE v.cliente_id = $1 AND ${sqlEmAberto('ps')} ORDER BY ps.data_vencimento, ps.venda_id, ps.numero`,
    [clienteId],
  );
}

/** Spreads an amount over installments in the order given; whatever exceeds them stays unallocated. */
export function distribuir(
  valor: number,
  parcelas: readonly Pick<ParcelaAberta, 'id' | 'valor' | 'pago'>[],
): PedidoAlocacao[] {
  const alocacoes: PedidoAlocacao[] = [];
  let resta = arredondar(valor);
  for (const parcela of parcelas) {
    if (!(resta > 0)) break;
    const parte = Math.min(arredondar(parcela.valor - parcela.pago), resta);
    alocacoes.push({ parcelaId: parcela.id, valor: parte });
    resta = arredondar(resta - parte);
  }
  return alocacoes;
}

export async function receberDoCliente(pedido: PedidoRecebimentoCliente, ex?: Executor): Promise<number> {
  return transacao(async (t) => {
    const abertas = await parcelasAbertasDoCliente(pedido.clienteId, t);
    const saldo = arredondar(abertas.reduce((soma, p) => soma + (p.valor - p.pago), 0));
    if (pedido.valor > saldo + EPSILON) {
      throw new Error('O valor informado é maior que o saldo devedor do cliente.');
    }
    return registrarRecebimento(
      {
        clienteId: pedido.clienteId,
        data: pedido.data,
        meio: pedido.meio,
        observacao: pedido.observacao,
        alocacoes: distribuir(pedido.valor, abertas),
      },
      t,
    );
  }, ex);
}

export async function estornarRecebimento(recebimentoId: number, ex?: Executor): Promise<void> {
  await transacao(async (t) => {
    const afetadas = await t.consulta<{ parcela_id: number }>(
      'SELECT parcela_id FROM recebimento_parcelas WHERE recebimento_id = $1',
      [recebimentoId],
    );
    await t.executar('DELETE FROM recebimento_parcelas WHERE recebimento_id = $1', [recebimentoId]);
    await t.executar('DELETE FROM recebimentos WHERE id = $1', [recebimentoId]);
    await sincronizarParcelas(
      afetadas.map((a) => a.parcela_id),
      t,
    );
  }, ex);
}

/**
 * Strips a sale's installments of every credit before they are replaced or deleted. Receipts
 * that paid only this sale disappear; receipts shared with other sales shrink to what they
 * still pay there, so those sales' installments keep their status.
 */
export async function removerAbatimentosDaVenda(vendaId: number, ex?: Executor): Promise<void> {
  await transacao(async (t) => {
    await t.executar(
      'DELETE FROM recebimento_parcelas WHERE parcela_id IN (SELECT id FROM parcelas WHERE venda_id = $1)',
      [vendaId],
    );
    await t.executar('DELETE FROM recebimentos WHERE id NOT IN (SELECT DISTINCT recebimento_id FROM recebimento_parcelas)');
    await t.executar(
      'UPDATE recebimentos SET valor = (SELECT SUM(valor) FROM recebimento_parcelas rp WHERE rp.recebimento_id = recebimentos.id)',
    );
  }, ex);
}

export async function recebimentosDaVenda(vendaId: number, ex?: Executor): Promise<RecebimentoDaVenda[]> {
  return leitor(ex).consulta<RecebimentoDaVenda>(
    "SELECT r.*, c.nome AS cliente, SUM(rp.valor) AS abatido, GROUP_CONCAT(p.numero, ', ') AS parcelas FROM recebimentos r JOIN clientes c ON c.id = r.cliente_id JOIN recebimento_parcelas rp ON rp.recebimento_id = r.id JOIN parcelas p ON p.id = rp.parcela_id WHERE p.venda_id = $1 GROUP BY r.id ORDER BY r.data DESC, r.id DESC",
    [vendaId],
  );
}

export async function recebimentosDoCliente(
  clienteId: number,
  limite = 10,
  ex?: Executor,
): Promise<RecebimentoDoCliente[]> {
  // The limit is the only number written into the text: forced to a whole count first.
  const linhas = Math.max(0, Math.floor(limite) || 0);
  return leitor(ex).consulta<RecebimentoDoCliente>(
    `SELECT r.*, c.nome AS cliente FROM recebimentos r JOIN clientes c ON c.id = r.cliente_id WHERE r.cliente_id = $1 ORDER BY r.data DESC, r.id DESC LIMIT ${linhas}`,
    [clienteId],
  );
}

/** Replaces a sale's installments by a new plan; entries paid at once get their receipt. */
export async function gravarParcelas(
  vendaId: number,
  plano: readonly EntradaPlano[],
  pagamento: PagamentoPlano,
  ex?: Executor,
): Promise<void> {
  await transacao(async (t) => {
    await removerAbatimentosDaVenda(vendaId, t);
    await t.executar('DELETE FROM parcelas WHERE venda_id = $1', [vendaId]);
    for (const entrada of plano) {
      const { lastInsertId } = await t.executar(
        "INSERT INTO parcelas (venda_id, numero, valor, data_vencimento, data_pagamento, status) VALUES ($1, $2, $3, $4, NULL, 'pendente')",
        [vendaId, entrada.numero, entrada.valor, entrada.data_vencimento],
      );
      if (entrada.status === 'pago' && entrada.valor > 0) {
        await registrarRecebimento(
          {
            clienteId: pagamento.clienteId,
            data: entrada.data_pagamento ?? entrada.data_vencimento,
            meio: pagamento.meio,
            alocacoes: [{ parcelaId: Number(lastInsertId), valor: entrada.valor }],
          },
          t,
        );
      }
    }
  }, ex);
}
