import { rotuloSituacaoVenda, situacaoVenda, type LinhaVenda, type SituacaoVenda } from '../../sales/vendas';

const CORES: Record<SituacaoVenda, string> = {
  quitada: 'bg-emerald-50 text-emerald-700 ring-emerald-200',
  vencida: 'bg-red-50 text-red-700 ring-red-200',
  aberto: 'bg-amber-50 text-amber-700 ring-amber-200',
};

export function SeloVenda({ venda }: { venda: Pick<LinhaVenda, 'pago' | 'total' | 'vencidas'> }) {
  return <span className={`selo ${CORES[situacaoVenda(venda)]}`}>{rotuloSituacaoVenda(venda)}</span>;
}
