import { arredondar } from '../data/formatos';
import type { StatusParcela } from '../data/tipos';
import { EPSILON } from './parcelas';

// What a client still owes, said once for every query and rule that asks.
//
// An installment is paid in full once what it received reaches its value within half a centavo;
// `sincronizarParcelas` stores that as its status on every write, and the receivables invariants
// check the stored status against the allocations over random operations. A plan stores an
// installment of nothing as pending, yet nothing can be received for it: it is not owed.

/** Whether an installment that received `pago` of its `valor` is paid in full. */
export function quitada(valor: number, pago: number): boolean {
  return pago >= valor - EPSILON;
}

/** The installment is still owed: the rule of `sqlEmAberto` for a row in hand. */
export function emAberto(parcela: { status: StatusParcela; valor: number }): boolean {
  return parcela.status === 'pendente' && parcela.valor > EPSILON;
}

/** What the installments still owed miss: what a Pix code asks for. */
export function faltaEmAberto(parcelas: readonly { status: StatusParcela; valor: number; pago: number }[]): number {
  return arredondar(parcelas.filter(emAberto).reduce((soma, p) => soma + Math.max(0, p.valor - p.pago), 0));
}

/**
 * SQL: the installment row (of `parcelas` or `parcelas_saldo`, named `tabela` where the query
 * needs the name) is still owed.
 */
export function sqlEmAberto(tabela?: string): string {
  const de = tabela === undefined ? '' : `${tabela}.`;
  return `(${de}status = 'pendente' AND ${de}valor > ${EPSILON})`;
}

/** SQL: how many installments the sale `vendaId` (a column) has, the N of "Parcela n/N". */
export function sqlTotalDeParcelas(vendaId: string): string {
  return `(SELECT COUNT(*) FROM parcelas x WHERE x.venda_id = ${vendaId})`;
}
