import { consulta, lerCliente } from '../data/banco';
import { arredondar } from '../data/formatos';
import type { Cliente } from '../data/tipos';
import { totaisParcelas, type ParcelaRelatorio } from './contasAReceber';
import { sqlEmAberto, sqlTotalDeParcelas } from '../sales/devido';

/** How many of the latest receipts a statement lists. */
export const RECEBIMENTOS_NO_EXTRATO = 10;

export interface RecebimentoExtrato {
  id: number;
  data: string;
  valor: number;
  meio: string;
}

export interface FigurasExtrato {
  /** Installments still open, by due date. */
  abertas: ParcelaRelatorio[];
  vencido: number;
  aVencer: number;
  totalAberto: number;
}

export interface Extrato extends FigurasExtrato {
  cliente: Cliente;
  recebimentos: RecebimentoExtrato[];
}

const PARCELAS_DO_CLIENTE =
  `SELECT p.*, c.nome AS cliente, v.cliente_id, v.meio_pagamento, ${sqlTotalDeParcelas('p.venda_id')} AS total FROM parcelas_saldo p JOIN vendas v ON v.id = p.venda_id JOIN clientes c ON c.id = v.cliente_id WHERE v.cliente_id = $1 AND ${sqlEmAberto('p')} ORDER BY p.data_vencimento, p.venda_id, p.numero`;

const ULTIMOS_RECEBIMENTOS =
  'SELECT id, data, valor, meio FROM recebimentos WHERE cliente_id = $1 ORDER BY data DESC, id DESC LIMIT $2';

/** The statement's figures, counted as the receivables report counts them. */
export function figurasExtrato(parcelas: readonly ParcelaRelatorio[], hoje: string): FigurasExtrato {
  const abertas = parcelas.filter((p) => p.status === 'pendente');
  const { vencido, aVencer } = totaisParcelas(abertas, hoje);
  return { abertas, vencido, aVencer, totalAberto: arredondar(vencido + aVencer) };
}

export async function lerExtrato(clienteId: number, hoje: string): Promise<Extrato> {
  const [cliente, parcelas, recebimentos] = await Promise.all([
    lerCliente(clienteId),
    consulta<ParcelaRelatorio>(PARCELAS_DO_CLIENTE, [clienteId]),
    consulta<RecebimentoExtrato>(ULTIMOS_RECEBIMENTOS, [clienteId, RECEBIMENTOS_NO_EXTRATO]),
  ]);
  if (!cliente) throw new Error('Cliente não encontrado.');
  return { cliente, recebimentos, ...figurasExtrato(parcelas, hoje) };
}
