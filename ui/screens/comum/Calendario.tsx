import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { DIAS_DA_SEMANA, nomeDoDia, nomeDoMes, semanasDoMes } from '../../data/calendario';
import { ANO_MAXIMO, ANO_MINIMO } from '../../data/dataDigitada';
import { hoje, somarDias, somarMeses } from '../../data/formatos';

interface Props {
  /** The date the field holds, marked in the grid; "" when none. */
  selecionado: string;
  aoEscolher: (data: string) => void;
  aoFechar: () => void;
  /** Where it opens beside the field, so it stays inside the window. */
  acima: boolean;
  aDireita: boolean;
}

// Arrows walk the days and weeks, Page Up/Down the months (with Shift, the
// years), Home and End the ends of the week, as date grids elsewhere do.
function destino(evento: KeyboardEvent, dia: string): string | null {
  const semana = new Date(`${dia}T12:00:00Z`).getUTCDay();
  switch (evento.key) {
    case 'ArrowLeft':
      return somarDias(dia, -1);
    case 'ArrowRight':
      return somarDias(dia, 1);
    case 'ArrowUp':
      return somarDias(dia, -7);
    case 'ArrowDown':
      return somarDias(dia, 7);
    case 'PageUp':
      return somarMeses(dia, evento.shiftKey ? -12 : -1);
    case 'PageDown':
      return somarMeses(dia, evento.shiftKey ? 12 : 1);
    case 'Home':
      return somarDias(dia, -semana);
    case 'End':
      return somarDias(dia, 6 - semana);
    default:
      return null;
  }
}

function permitido(dia: string): boolean {
  const ano = Number(dia.slice(0, 4));
  return ano >= ANO_MINIMO && ano <= ANO_MAXIMO;
}

/** A month grid to pick a day from; it takes the focus when it opens. */
export function Calendario({ selecionado, aoEscolher, aoFechar, acima, aDireita }: Props) {
  const diaDeHoje = hoje();
  const [foco, setFoco] = useState(selecionado || diaDeHoje);
  const grade = useRef<HTMLTableElement>(null);
  // The focus follows the day only when the keys moved it (or the grid just
  // opened): the month buttons keep it, so they can be pressed again.
  const levarFoco = useRef(true);

  useLayoutEffect(() => {
    if (!levarFoco.current) return;
    levarFoco.current = false;
    grade.current?.querySelector<HTMLButtonElement>(`[data-dia="${foco}"]`)?.focus();
  }, [foco]);

  const irPara = (dia: string, comFoco: boolean) => {
    if (!permitido(dia)) return;
    levarFoco.current = comFoco;
    setFoco(dia);
  };

  return (
    <div
      role="dialog"
      aria-label="Calendário"
      className={`cartao absolute z-40 w-68 p-3 shadow-lg ${acima ? 'bottom-full mb-1' : 'top-full mt-1'} ${aDireita ? 'left-0' : 'right-0'}`}
      // The field sits in a label: a press on the grid's blank parts must
      // neither take the focus away (which closes it) nor reach the label.
      onMouseDown={(evento) => {
        if (!(evento.target instanceof Element && evento.target.closest('button'))) evento.preventDefault();
      }}
      onClick={(evento) => evento.preventDefault()}
      onKeyDown={(evento) => {
        // Only the calendar closes, not a dialog it sits in.
        if (evento.key !== 'Escape') return;
        evento.stopPropagation();
        aoFechar();
      }}
    >
      <div className="mb-2 flex items-center justify-between gap-2">
        <button type="button" className="btn-icone" aria-label="Mês anterior" title="Mês anterior" onClick={() => irPara(somarMeses(foco, -1), false)}>
          <ChevronLeft size={16} />
        </button>
        <span className="text-sm font-semibold text-slate-900" aria-live="polite">
          {nomeDoMes(foco)}
        </span>
        <button type="button" className="btn-icone" aria-label="Próximo mês" title="Próximo mês" onClick={() => irPara(somarMeses(foco, 1), false)}>
          <ChevronRight size={16} />
        </button>
      </div>
      <table
        ref={grade}
        role="grid"
        aria-label={nomeDoMes(foco)}
        className="w-full border-collapse text-center"
        onKeyDown={(evento) => {
          const alvo = destino(evento, foco);
          if (alvo === null) return;
          evento.preventDefault();
          irPara(alvo, true);
        }}
      >
        <thead>
          <tr>
            {DIAS_DA_SEMANA.map((dia) => (
              <th key={dia.nome} scope="col" abbr={dia.nome} className="pb-1 text-xs font-medium text-slate-500">
                {dia.curto}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {semanasDoMes(foco).map((semana) => (
            <tr key={semana.find((dia) => dia !== '')}>
              {semana.map((dia, k) => (
                <td key={dia || `vazio-${k}`} className="p-0.5">
                  {dia !== '' && (
                    <button
                      type="button"
                      data-dia={dia}
                      tabIndex={dia === foco ? 0 : -1}
                      aria-label={nomeDoDia(dia)}
                      aria-pressed={dia === selecionado}
                      aria-current={dia === diaDeHoje ? 'date' : undefined}
                      className={`size-8 rounded-md text-sm tabular-nums transition-colors focus:ring-2 focus:ring-marca-500 focus:outline-none ${
                        dia === selecionado
                          ? 'bg-marca-600 font-semibold text-white hover:bg-marca-700'
                          : dia === diaDeHoje
                            ? 'font-semibold text-marca-700 ring-1 ring-marca-100 hover:bg-marca-50'
                            : 'text-slate-700 hover:bg-slate-100'
                      }`}
                      onClick={() => aoEscolher(dia)}
                    >
                      {Number(dia.slice(8, 10))}
                    </button>
                  )}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      <div className="mt-2 flex justify-end border-t border-slate-100 pt-2">
        <button type="button" className="btn-secundario btn-pequeno" onClick={() => aoEscolher(diaDeHoje)}>
          Hoje
        </button>
      </div>
    </div>
  );
}
