import { formatarMoeda } from '../../data/formatos';
import type { FaixaAtraso, TotalFaixa } from '../../documents/faixasAtraso';

interface Props {
  totais: readonly TotalFaixa[];
  escolhida?: FaixaAtraso;
  /** The band clicked, or nothing when the chosen one is clicked again. */
  aoEscolher: (faixa: FaixaAtraso | undefined) => void;
}

// The later the money, the stronger the red; money not yet due wears the report's amber.
// Each still reads at 4.5:1 on the pressed tile's tinted background.
const COR: Record<FaixaAtraso, string> = {
  'a-vencer': 'text-amber-700',
  'ate-30': 'text-red-700',
  'ate-60': 'text-red-800',
  'ate-90': 'text-red-900',
  'mais-de-90': 'text-red-950',
};

export function FaixasAtraso({ totais, escolhida, aoEscolher }: Props) {
  return (
    <div role="group" aria-label="Falta receber por atraso" className="grid grid-cols-5 gap-3">
      {totais.map((t) => {
        const ativa = t.faixa === escolhida;
        return (
          <button
            key={t.faixa}
            type="button"
            className="faixa-atraso"
            aria-pressed={ativa}
            onClick={() => aoEscolher(ativa ? undefined : t.faixa)}
          >
            <span className="text-xs font-medium text-slate-600">{t.rotulo}</span>{' '}
            <span className={`text-base font-semibold tabular-nums ${COR[t.faixa]}`}>{formatarMoeda(t.valor)}</span>{' '}
            <span className="text-xs text-slate-600">{`${t.quantidade} parcela(s)`}</span>
          </button>
        );
      })}
    </div>
  );
}
