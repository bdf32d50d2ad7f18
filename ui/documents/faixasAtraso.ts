/** How late the money still missing on an installment is, in bands of days past its due date. */
export type FaixaAtraso = 'a-vencer' | 'ate-30' | 'ate-60' | 'ate-90' | 'mais-de-90';

/** The bands in the order they are shown, each with the last day of delay it holds. */
export const FAIXAS_ATRASO: readonly { faixa: FaixaAtraso; rotulo: string; ateDias: number }[] = [
  { faixa: 'a-vencer', rotulo: 'A vencer', ateDias: 0 },
  { faixa: 'ate-30', rotulo: 'Vencidas há 1–30 dias', ateDias: 30 },
  { faixa: 'ate-60', rotulo: '31–60 dias', ateDias: 60 },
  { faixa: 'ate-90', rotulo: '61–90 dias', ateDias: 90 },
  { faixa: 'mais-de-90', rotulo: 'Mais de 90 dias', ateDias: Infinity },
];

export interface TotalFaixa {
  faixa: FaixaAtraso;
  rotulo: string;
  /** What is still missing on the band's installments. */
  valor: number;
  quantidade: number;
}
