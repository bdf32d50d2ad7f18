import { arredondar, diasEntre } from '../data/formatos';
import { EPSILON } from '../sales/parcelas';
import { falta, type ParcelaRelatorio } from './contasAReceber';

/** How late the money still missing on an installment is, in bands of days past its due date. */
export type FaixaAtraso = 'a-vencer' | 'ate-30' | 'ate-60' | 'ate-90' | 'mais-de-90';

/** The bands in the order they are shown, each with the last day of delay it holds. */
export const FAIXAS_ATRASO: readonly { faixa: FaixaAtraso; rotulo: string; ateDias: number }[] = [
  { faixa: 'a-vencer', rotulo: 'A vencer', ateDias: 0 },
  { faixa: 'ate-30', rotulo: 'Vencidas há 1–30 dias', ateDias: 30 },
  { faixa: 'ate-60', rotulo: '31–60', ateDias: 60 },
  { faixa: 'ate-90', rotulo: '61–90', ateDias: 90 },
  { faixa: 'mais-de-90', rotulo: 'Mais de 90 dias', ateDias: Infinity },
];

export interface TotalFaixa {
  faixa: FaixaAtraso;
  rotulo: string;
  /** What is still missing on the band's installments. */
  valor: number;
  quantidade: number;
}

/** The band of an installment on `hoje`; none once nothing is missing on it. Due today is not late. */
export function faixaDaParcela(parcela: ParcelaRelatorio, hoje: string): FaixaAtraso | undefined {
  if (falta(parcela) <= EPSILON) return undefined;
  const atraso = diasEntre(parcela.data_vencimento, hoje);
  return FAIXAS_ATRASO.find((f) => atraso <= f.ateDias)?.faixa;
}

/** Every band, in order, with what is missing on the installments given. */
export function totaisPorFaixa(parcelas: readonly ParcelaRelatorio[], hoje: string): TotalFaixa[] {
  const totais = FAIXAS_ATRASO.map(({ faixa, rotulo }) => ({ faixa, rotulo, valor: 0, quantidade: 0 }));
  for (const p of parcelas) {
    const faixa = faixaDaParcela(p, hoje);
    const total = totais.find((t) => t.faixa === faixa);
    if (!total) continue;
    total.valor += falta(p);
    total.quantidade += 1;
  }
  return totais.map((t) => ({ ...t, valor: arredondar(t.valor) }));
}

/** The installments of one band; all of them when no band is chosen. */
export function filtrarPorFaixa(
  parcelas: readonly ParcelaRelatorio[],
  faixa: FaixaAtraso | undefined,
  hoje: string,
): readonly ParcelaRelatorio[] {
  return faixa ? parcelas.filter((p) => faixaDaParcela(p, hoje) === faixa) : parcelas;
}
