import { arredondar, formatarData } from '../data/formatos';
import type { EntradaPlano, FormaPagamento, Parcela, Venda } from '../data/tipos';

/** Installment counts the form accepts. */
export const MIN_PARCELAS = 1;
export const MAX_PARCELAS = 120;

/** Why a count that is not a whole number from 1 to 120 cannot be saved. */
export const AVISO_PARCELAS = `O número de parcelas deve ser um número inteiro de ${MIN_PARCELAS} a ${MAX_PARCELAS}.`;

/** A stored total and the items' total differ when they are more than this apart. */
const TOLERANCIA_TOTAL = 0.001;

/** The count as typed: a whole number from 1 to 120, or nothing. */
export function lerQuantidadeParcelas(texto: string): number | undefined {
  const t = texto.trim();
  if (!/^\d+$/.test(t)) return undefined;
  const n = Number(t);
  return n >= MIN_PARCELAS && n <= MAX_PARCELAS ? n : undefined;
}

type VendaLida = Pick<Venda, 'forma_pagamento' | 'data_venda' | 'total'>;
type ParcelaLida = Pick<Parcela, 'numero' | 'valor' | 'status' | 'data_vencimento' | 'pago'>;

/** The payment terms the form shows for a stored sale. */
export interface TermosLidos {
  /** 0 when the sale has no down payment. */
  entrada: number;
  parcelas: number;
  /** Due date of the first installment after the down payment; none when there is no such installment. */
  primeiroVencimento?: string;
  /** What a recalculation would take away from what was received for this sale. */
  valorDesfeito: number;
}

/**
 * A sale in installments has a down payment when its first installment was paid and fell due
 * on the sale date: that is how the plan records a payment made on the spot.
 */
export function entradaReconhecida(venda: Pick<Venda, 'forma_pagamento' | 'data_venda'>, parcelas: readonly ParcelaLida[]): number | undefined {
  if (venda.forma_pagamento !== 'parcelado' || parcelas.length === 0) return undefined;
  const primeira = parcelas.reduce((menor, parcela) => (parcela.numero < menor.numero ? parcela : menor));
  return primeira.status === 'pago' && primeira.data_vencimento === venda.data_venda ? primeira.valor : undefined;
}

export function lerTermos(venda: VendaLida, parcelas: readonly ParcelaLida[]): TermosLidos {
  const ordenadas = [...parcelas].sort((a, b) => a.numero - b.numero);
  const entrada = entradaReconhecida(venda, ordenadas);
  const restantes = entrada === undefined ? ordenadas : ordenadas.slice(1);
  const recebido = ordenadas.reduce((soma, parcela) => soma + parcela.pago, 0);
  // A new plan pays again, by itself, the whole of a cash sale or the down payment; only
  // what was received beyond that is lost.
  const pagoPeloPlano = venda.forma_pagamento === 'avista' ? venda.total : (entrada ?? 0);
  return {
    entrada: entrada ?? 0,
    parcelas: Math.max(MIN_PARCELAS, restantes.length),
    primeiroVencimento: restantes[0]?.data_vencimento,
    valorDesfeito: Math.max(0, arredondar(recebido - pagoPeloPlano)),
  };
}

/** Whether the items' total has moved away from the stored one, so the plan no longer fits. */
export function totalMudou(total: number, totalGravado: number): boolean {
  return Math.abs(total - totalGravado) > TOLERANCIA_TOTAL;
}

/** One line of the plan preview. */
export interface LinhaResumo {
  rotulo: string;
  detalhe: string;
  valor: number;
}

export function linhasDoResumo(plano: readonly EntradaPlano[], forma: FormaPagamento): LinhaResumo[] {
  return plano.map((entrada) => {
    const paga = entrada.status === 'pago';
    let rotulo = `Parcela ${entrada.numero}/${plano.length}`;
    if (forma === 'avista') rotulo = 'Pagamento à vista';
    else if (paga) rotulo = 'Entrada';
    return {
      rotulo,
      detalhe: `${paga ? 'Recebida em' : 'Vence em'} ${formatarData(entrada.data_vencimento)}`,
      valor: entrada.valor,
    };
  });
}
