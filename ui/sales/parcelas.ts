import { arredondar, somarMeses } from '../data/formatos';
import type { EntradaPlano, StatusParcela } from '../data/tipos';

/** Tolerance of every money comparison: half a cent. */
export const EPSILON = 0.005;

/** What an installment shows: the two stored statuses plus the two derived from dates and payments. */
export type Situacao = StatusParcela | 'vencida' | 'parcial';

/** Labels of the status badge. */
export const SITUACOES: Record<Situacao, string> = {
  pago: 'Pago',
  pendente: 'Pendente',
  vencida: 'Vencida',
  parcial: 'Parcial',
};

/** Labels of the receivables report, which speaks of the installment ("a parcela") itself. */
export const SITUACOES_RELATORIO: Record<Situacao, string> = {
  pago: 'Paga',
  pendente: 'A vencer',
  vencida: 'Vencida',
  parcial: 'Parcial',
};

/** Payment terms as typed in the sale form. */
export interface PedidoPlano {
  forma: 'avista' | 'parcelado';
  total: number;
  dataVenda: string;
  entrada: number;
  parcelas: number;
  primeiroVencimento: string;
}

function pagaNoDia(numero: number, valor: number, data: string): EntradaPlano {
  return { numero, valor, data_vencimento: data, data_pagamento: data, status: 'pago' };
}

export function gerarParcelas(pedido: PedidoPlano): EntradaPlano[] {
  const total = arredondar(pedido.total);
  if (pedido.forma === 'avista' || !(total > 0)) return [pagaNoDia(1, total, pedido.dataVenda)];

  const plano: EntradaPlano[] = [];
  // A negative down payment is no down payment: taken as typed it would raise the
  // installments above the total.
  const entrada = Math.min(Math.max(arredondar(pedido.entrada), 0), total);
  if (entrada > 0) plano.push(pagaNoDia(1, entrada, pedido.dataVenda));

  const restante = arredondar(total - entrada);
  const n = restante > 0 ? Math.max(1, Math.floor(pedido.parcelas) || 0) : 0;
  // Every share is cut down to whole cents; the last one takes what the cuts left over,
  // so the plan always adds up to the total.
  const p = n > 0 ? Math.floor((restante / n) * 100) / 100 : 0;
  for (let k = 0; k < n; k++) {
    plano.push({
      numero: plano.length + 1,
      valor: k === n - 1 ? arredondar(restante - p * (n - 1)) : p,
      data_vencimento: somarMeses(pedido.primeiroVencimento, k),
      data_pagamento: null,
      status: 'pendente',
    });
  }
  return plano;
}

/** The fields of an installment row that its situation depends on. */
export interface ParcelaJulgada {
  status: StatusParcela;
  data_vencimento: string;
  pago?: number;
}

export function situacaoParcela(parcela: ParcelaJulgada, hoje: string): Situacao {
  if (parcela.status === 'pago') return 'pago';
  if (parcela.data_vencimento < hoje) return 'vencida';
  if ((parcela.pago ?? 0) > EPSILON) return 'parcial';
  return 'pendente';
}
