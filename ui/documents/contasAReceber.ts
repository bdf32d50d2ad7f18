import { arredondar, formatarData } from '../data/formatos';
import type { Parcela } from '../data/tipos';
import { SITUACOES_RELATORIO, situacaoParcela, type Situacao } from '../sales/parcelas';
import type { CelulaCsv } from './exportarCsv';

/** The situation as the exported file writes it, speaking of the installment itself. */
export const ROTULOS_SITUACAO: Readonly<Record<Situacao, string>> = SITUACOES_RELATORIO;

/** An installment with its sale's client and means and the number of installments of that sale. */
export interface ParcelaRelatorio extends Parcela {
  cliente: string;
  cliente_id: number;
  meio_pagamento: string;
  total: number;
}

/** `aberto` and the empty text ("Todas") group situations; the others are one each. */
export type FiltroSituacao = 'aberto' | 'vencida' | 'pendente' | 'parcial' | 'pago' | '';

export const FILTROS_SITUACAO: readonly { valor: FiltroSituacao; rotulo: string }[] = [
  { valor: 'aberto', rotulo: 'Em aberto (a vencer + vencidas)' },
  { valor: 'vencida', rotulo: 'Vencidas' },
  { valor: 'pendente', rotulo: 'A vencer' },
  { valor: 'parcial', rotulo: 'Com pagamento parcial' },
  { valor: 'pago', rotulo: 'Quitadas' },
  { valor: '', rotulo: 'Todas' },
];

export interface TotaisParcelas {
  vencido: number;
  aVencer: number;
  recebido: number;
}

/** What is still missing on the installment; nothing once it is stored as paid. */
export function falta(parcela: ParcelaRelatorio): number {
  return parcela.status === 'pago' ? 0 : parcela.valor - parcela.pago;
}

export function totaisParcelas(parcelas: readonly ParcelaRelatorio[], hoje: string): TotaisParcelas {
  let vencido = 0;
  let aVencer = 0;
  let recebido = 0;
  for (const p of parcelas) {
    if (situacaoParcela(p, hoje) === 'vencida') vencido += falta(p);
    if (p.status === 'pendente' && p.data_vencimento >= hoje) aVencer += falta(p);
    recebido += p.pago;
  }
  return { vencido: arredondar(vencido), aVencer: arredondar(aVencer), recebido: arredondar(recebido) };
}

export function linhasCsvParcelas(parcelas: readonly ParcelaRelatorio[], hoje: string): CelulaCsv[][] {
  return [
    ['Vencimento', 'Cliente', 'Venda', 'Parcela', 'Valor', 'Pago', 'Falta', 'Situação', 'Quitada em'],
    ...parcelas.map((p) => [
      formatarData(p.data_vencimento),
      p.cliente,
      p.venda_id,
      `${p.numero}/${p.total}`,
      p.valor,
      p.pago,
      falta(p),
      ROTULOS_SITUACAO[situacaoParcela(p, hoje)],
      formatarData(p.data_pagamento),
    ]),
  ];
}

export function nomeCsvParcelas(hoje: string): string {
  return `parcelas_${hoje}.csv`;
}
