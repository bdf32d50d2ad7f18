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

// Each side is summed on its own date index before the two are joined, so the outer
// grouping sees at most two rows per month whatever the size of the shop.
const SQL_MESES =
  "SELECT mes, SUM(recebido) AS recebido, SUM(despesas) AS despesas FROM (SELECT substr(data, 1, 7) AS mes, SUM(valor) AS recebido, 0 AS despesas FROM recebimentos WHERE data >= $1 AND data < $2 GROUP BY 1 UNION ALL SELECT substr(data, 1, 7), 0, SUM(total) FROM despesas WHERE data >= $1 AND data < $2 GROUP BY 1) GROUP BY mes ORDER BY mes";

/** The first days of the first month shown and of the month after the current one. */
function limites(dia: string): [string, string] {
  const primeiro = `${dia.slice(0, 7)}-01`;
  return [somarMeses(primeiro, 1 - MESES_NO_GRAFICO), somarMeses(primeiro, 1)];
}

/** The months ending in the one of `dia`, oldest first, with nothing in them. */
export function mesesVazios(dia: string): MesGrafico[] {
  const [inicio] = limites(dia);
  return Array.from({ length: MESES_NO_GRAFICO }, (_, k) => {
    const mes = somarMeses(inicio, k).slice(0, 7);
    return { mes, nome: MESES[Number(mes.slice(5, 7)) - 1], ano: Number(mes.slice(0, 4)), recebido: 0, despesas: 0 };
  });
}

/** Sums as the query answers them, one row per month that had any money, laid over the months shown. */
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
  const somas = await consulta<{ mes: string; recebido: number; despesas: number }>(SQL_MESES, limites(dia));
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
