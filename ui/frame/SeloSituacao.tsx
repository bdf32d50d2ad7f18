import { SITUACOES, type Situacao } from '../sales/parcelas';

const CORES: Record<Situacao, string> = {
  pago: 'bg-emerald-50 text-emerald-700 ring-emerald-200',
  parcial: 'bg-sky-50 text-sky-700 ring-sky-200',
  pendente: 'bg-amber-50 text-amber-700 ring-amber-200',
  vencida: 'bg-red-50 text-red-700 ring-red-200',
};

export function SeloSituacao({ situacao }: { situacao: Situacao }) {
  return (
    <span
      className={`inline-flex items-center rounded-full px-2 py-0.5 text-xs font-medium whitespace-nowrap ring-1 ring-inset ${CORES[situacao]}`}
    >
      {SITUACOES[situacao]}
    </span>
  );
}
