import { SITUACOES, type Situacao } from '../../sales/parcelas';

const CORES: Record<Situacao, string> = {
  pago: 'bg-emerald-50 text-emerald-700 ring-emerald-200',
  parcial: 'bg-sky-50 text-sky-700 ring-sky-200',
  pendente: 'bg-amber-50 text-amber-700 ring-amber-200',
  vencida: 'bg-red-50 text-red-700 ring-red-200',
};

export function SeloSituacao({ situacao }: { situacao: Situacao }) {
  return <span className={`selo ${CORES[situacao]}`}>{SITUACOES[situacao]}</span>;
}
