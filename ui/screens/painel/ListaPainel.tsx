import type { ReactNode } from 'react';
import { formatarData, formatarMoeda } from '../../data/formatos';
import { CLASSES_COR, type CorIndicador } from '../comum/Indicador';
import { EPSILON } from '../../sales/parcelas';
import type { LinhaPainel } from '../../sales/painel';

interface Props {
  titulo: string;
  /** Drawn before the title, already coloured. */
  icone: ReactNode;
  /** Shown centred when there are no rows. */
  vazio: string;
  itens: readonly LinhaPainel[];
  /** Colour of the amounts. */
  destaque?: CorIndicador;
  aoAbrir: (vendaId: number) => void;
  aoVerTudo: () => void;
  /** A control drawn at the end of each row, beside the row's own button. */
  acao?: (linha: LinhaPainel) => ReactNode;
}

export function ListaPainel({ titulo, icone, vazio, itens, destaque = 'slate-900', aoAbrir, aoVerTudo, acao }: Props) {
  return (
    <section className="cartao overflow-hidden">
      <div className="flex items-center justify-between gap-2 border-b border-slate-200 px-5 py-3">
        <h2 className="flex items-center gap-2 font-semibold text-slate-900">
          {icone}
          {titulo}
        </h2>
        <button type="button" className="text-xs font-medium text-marca-600 hover:underline" onClick={aoVerTudo}>
          Ver todas
        </button>
      </div>
      {itens.length === 0 ? (
        <p className="px-5 py-10 text-center text-slate-500">{vazio}</p>
      ) : (
        <ul className="divide-y divide-slate-100">
          {itens.map((linha) => (
            <li key={linha.id} className={acao ? 'flex items-center pr-3' : undefined}>
              <button
                type="button"
                className="flex w-full items-center justify-between gap-4 px-5 py-2.5 text-left transition-colors hover:bg-slate-50"
                onClick={() => aoAbrir(linha.venda_id)}
              >
                <span className="min-w-0">
                  <span className="block truncate font-medium text-slate-900">{linha.cliente}</span>
                  <span className="block text-xs text-slate-500">
                    {`Venda nº ${linha.venda_id} · parcela ${linha.numero}/${linha.total} · ${formatarData(linha.data_vencimento)}`}
                    {linha.pago > EPSILON && ' · falta'}
                  </span>
                </span>
                <span className={`shrink-0 font-semibold tabular-nums ${CLASSES_COR[destaque]}`}>{formatarMoeda(linha.valor)}</span>
              </button>
              {acao?.(linha)}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
