import { hoje, somarDias, somarMeses } from '../data/formatos';

/** Two dates `YYYY-MM-DD`, both included. */
export interface Periodo {
  inicio: string;
  fim: string;
}

export type ChavePeriodo = 'hoje' | '7dias' | 'mes' | 'mes_anterior' | 'ano' | 'tudo' | 'personalizado';

/** The selector's options, in the order of its list. */
export const PERIODOS: readonly { chave: ChavePeriodo; rotulo: string }[] = [
  { chave: 'hoje', rotulo: 'Hoje' },
  { chave: '7dias', rotulo: 'Últimos 7 dias' },
  { chave: 'mes', rotulo: 'Este mês' },
  { chave: 'mes_anterior', rotulo: 'Mês anterior' },
  { chave: 'ano', rotulo: 'Este ano' },
  { chave: 'tudo', rotulo: 'Todo o período' },
  { chave: 'personalizado', rotulo: 'Personalizado' },
];

/** Every date there is: the range of "Todo o período". */
export const TODO_O_PERIODO: Periodo = { inicio: '0000-01-01', fim: '9999-12-31' };

function mesInteiro(primeiroDia: string): Periodo {
  return { inicio: primeiroDia, fim: somarDias(somarMeses(primeiroDia, 1), -1) };
}

/** The dates a period key stands for today; none for "Personalizado" or an unknown key. */
export function intervaloDoPeriodo(chave: string): Periodo | undefined {
  const t = hoje();
  const ano = t.slice(0, 4);
  const primeiroDoMes = `${t.slice(0, 7)}-01`;
  switch (chave) {
    case 'hoje':
      return { inicio: t, fim: t };
    case '7dias':
      return { inicio: somarDias(t, -6), fim: t };
    case 'mes':
      return mesInteiro(primeiroDoMes);
    case 'mes_anterior':
      return mesInteiro(somarMeses(primeiroDoMes, -1));
    case 'ano':
      return { inicio: `${ano}-01-01`, fim: `${ano}-12-31` };
    case 'tudo':
      return { ...TODO_O_PERIODO };
    default:
      return undefined;
  }
}
