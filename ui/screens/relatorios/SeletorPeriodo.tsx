import { useEffect, useRef, useState } from 'react';
import { Campo } from '../comum/Campo';
import { CampoData } from '../comum/CampoData';
import { intervaloDoPeriodo, PERIODOS, TODO_O_PERIODO, type ChavePeriodo, type Periodo } from '../../documents/periodo';

interface Props {
  valor: Periodo;
  aoMudar: (periodo: Periodo) => void;
  /** The option chosen at first; "Este mês" when absent. */
  padrao?: ChavePeriodo;
}

// "Todo o período" is bounded by dates no one types (years 0000 and 9999): its
// open ends are shown as empty fields, and an emptied field opens its end again.
function semLimite(data: string, limite: string): string {
  return data === limite ? '' : data;
}

export function SeletorPeriodo({ valor, aoMudar, padrao = 'mes' }: Props) {
  const [chave, setChave] = useState<ChavePeriodo>(padrao);
  // Only a change of option sends its dates; a new handler from the parent must not.
  const mudar = useRef(aoMudar);
  mudar.current = aoMudar;

  useEffect(() => {
    // "Personalizado" has no dates of its own, so the period in force stays.
    const periodo = intervaloDoPeriodo(chave);
    if (periodo) mudar.current(periodo);
  }, [chave]);

  return (
    <div className="flex flex-wrap items-end gap-3">
      <Campo rotulo="Período" className="w-48">
        <select className="campo" value={chave} onChange={(evento) => setChave(evento.target.value as ChavePeriodo)}>
          {PERIODOS.map((p) => (
            <option key={p.chave} value={p.chave}>
              {p.rotulo}
            </option>
          ))}
        </select>
      </Campo>
      {chave === 'personalizado' && (
        <>
          <Campo rotulo="De" className="w-44">
            <CampoData
              valor={semLimite(valor.inicio, TODO_O_PERIODO.inicio)}
              aoMudar={(inicio) => aoMudar({ ...valor, inicio: inicio || TODO_O_PERIODO.inicio })}
            />
          </Campo>
          <Campo rotulo="Até" className="w-44">
            <CampoData
              valor={semLimite(valor.fim, TODO_O_PERIODO.fim)}
              aoMudar={(fim) => aoMudar({ ...valor, fim: fim || TODO_O_PERIODO.fim })}
            />
          </Campo>
        </>
      )}
    </div>
  );
}
