import { consulta } from '../data/banco';
import { arredondar, formatarMoeda, MESES, somarMeses } from '../data/formatos';

/** How many months the dashboard chart shows, the current one last. */
export const MESES_NO_GRAFICO = 12;

/** One month of the chart: money received (by the day it came in) and expenses (by their date). */
export interface MesGrafico {
  /** `YYYY-MM` */
  mes: string;
  nome: string;
  ano: number;
  recebido: number;
  despesas: number;
}

/** Round figures for the chart's value axis: the top line and the step between lines. */
export interface Escala {
  topo: number;
  passo: number;
}

// Each month is summed as one range of the date indexes, so the work is the rows of the
// twelve months and nothing is sorted; grouping by a month computed from each row's date
// cost a temporary sort of them all and about half as much time again on a large shop.
const SQL_MESES = `WITH RECURSIVE meses(k, inicio, fim) AS (SELECT 1, $1, date($1, '+1 month') UNION ALL SELECT k + 1, fim, date(fim, '+1 month') FROM meses WHERE k < ${MESES_NO_GRAFICO}) SELECT substr(inicio, 1, 7) AS mes, (SELECT COALESCE(SUM(valor), 0) FROM recebimentos WHERE data >= inicio AND data < fim) AS recebido, (SELECT COALESCE(SUM(total), 0) FROM despesas WHERE data >= inicio AND data < fim) AS despesas FROM meses ORDER BY mes`;

/** The first day of the first month shown. */
function inicio(dia: string): string {
  return somarMeses(`${dia.slice(0, 7)}-01`, 1 - MESES_NO_GRAFICO);
}

/** The months ending in the one of `dia`, oldest first, with nothing in them. */
export function mesesVazios(dia: string): MesGrafico[] {
  return Array.from({ length: MESES_NO_GRAFICO }, (_, k) => {
    const mes = somarMeses(inicio(dia), k).slice(0, 7);
    return { mes, nome: MESES[Number(mes.slice(5, 7)) - 1], ano: Number(mes.slice(0, 4)), recebido: 0, despesas: 0 };
  });
}

/** Sums found per month laid over the months shown; a month not found stays empty. */
export function completarMeses(
  somas: readonly { mes: string; recebido: number; despesas: number }[],
  dia: string,
): MesGrafico[] {
  return mesesVazios(dia).map((m) => {
    const soma = somas.find((s) => s.mes === m.mes);
    return soma ? { ...m, recebido: arredondar(soma.recebido), despesas: arredondar(soma.despesas) } : m;
  });
}

export async function lerMeses(dia: string): Promise<MesGrafico[]> {
  const somas = await consulta<{ mes: string; recebido: number; despesas: number }>(SQL_MESES, [inicio(dia)]);
  return completarMeses(somas, dia);
}

const LINHAS_DA_ESCALA = 4;

/** A top of 1, 2, 2.5 or 5 times a power of ten, split in four, at or above the largest amount. */
export function escala(maior: number): Escala {
  if (!(maior > 0)) return { topo: 100, passo: 25 };
  const bruto = maior / LINHAS_DA_ESCALA;
  const potencia = 10 ** Math.floor(Math.log10(bruto));
  const fator = [1, 2, 2.5, 5, 10].find((f) => f * potencia >= bruto) ?? 10;
  const passo = fator * potencia;
  return { topo: passo * LINHAS_DA_ESCALA, passo };
}

/** "Março de 2025" */
export function rotuloDoMes(m: MesGrafico): string {
  return `${m.nome} de ${m.ano}`;
}

/** What hovering a month tells: its name and year, then each amount. */
export function textoDoMes(m: MesGrafico): string[] {
  return [rotuloDoMes(m), `Recebido: ${formatarMoeda(m.recebido)}`, `Despesas: ${formatarMoeda(m.despesas)}`];
}
