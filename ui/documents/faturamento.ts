import { consulta } from '../data/banco';
import type { Faixa } from '../data/fontePaginada';
import { arredondar, formatarData } from '../data/formatos';
import type { CelulaCsv } from './exportarCsv';
import type { Periodo } from './periodo';

export type TipoMovimento = 'entrada' | 'saida';

/** The kinds the list shows: both, or one. */
export type FiltroMovimento = 'tudo' | TipoMovimento;

/** Money in (a receipt, on the day it came in) or out (an expense, on its date). */
export interface Movimento {
  tipo: TipoMovimento;
  data: string;
  /** The client, or the supplier. */
  descricao: string;
  detalhe: string;
  /** Never negative; the kind gives the direction. */
  valor: number;
  /** The sale to open for money in, the expense for money out. */
  ref: number;
}

/** The report's heading: its totals, and how many movements of each kind the period holds. */
export interface ResumoFaturamento {
  entradas: number;
  saidas: number;
  saldo: number;
  quantidadeEntradas: number;
  quantidadeSaidas: number;
}

// A receipt counts on the day the money came in, whatever the date of the sales it paid; one
// with no allocation left pays nothing shown and is left out. `$3` keeps one kind or both. The
// receipts are found by their date index: left to choose, SQLite would rather read every
// allocation in receipt order to spare the grouping a sort, tens of times slower for one day.
// On one day money in comes before money out, and the later record first.
const RECEBIMENTOS = 'recebimentos r INDEXED BY idx_recebimentos_data';
const ENTRADAS = `r.data BETWEEN $1 AND $2 AND $3 <> 'saida'`;
const SAIDAS = `FROM despesas d WHERE d.data BETWEEN $1 AND $2 AND $3 <> 'entrada'`;
const ALOCADO = 'EXISTS (SELECT 1 FROM recebimento_parcelas x WHERE x.recebimento_id = r.id)';

// The movements with their texts; `escolhidos` narrows the receipts (r) or the expenses (d) read.
const movimentos = (escolhidos: (tipo: TipoMovimento) => string) =>
  `SELECT 'entrada' AS tipo, r.data AS data, c.nome AS descricao, CASE WHEN COUNT(DISTINCT p.venda_id) = 1 THEN 'Venda nº ' || MIN(p.venda_id) || ' · parcela ' || GROUP_CONCAT(p.numero, ', ') ELSE 'Pagamento de ' || COUNT(*) || ' parcelas' END || CASE WHEN SUM(rp.valor) < MAX(p.valor) - 0.005 AND COUNT(*) = 1 THEN ' (parcial)' ELSE '' END || CASE WHEN r.meio <> '' THEN ' · ' || r.meio ELSE '' END AS detalhe, r.valor, MIN(p.venda_id) AS ref, r.id AS chave FROM ${RECEBIMENTOS} JOIN clientes c ON c.id = r.cliente_id JOIN recebimento_parcelas rp ON rp.recebimento_id = r.id JOIN parcelas p ON p.id = rp.parcela_id WHERE ${ENTRADAS} AND ${escolhidos('entrada')} GROUP BY r.id UNION ALL SELECT 'saida', d.data, d.fornecedor, 'Despesa nº ' || d.id || CASE WHEN d.observacao <> '' THEN ' · ' || d.observacao ELSE '' END, d.total, d.id, d.id ${SAIDAS} AND ${escolhidos('saida')} ORDER BY 2 DESC, 1, 7 DESC`;

// A page first picks its movements by date alone, then reads the texts of those only: the
// movements skipped on the way cost no grouping of their allocations.
const PAGINA = `WITH pagina AS MATERIALIZED (SELECT 'entrada' AS tipo, r.data, r.id FROM ${RECEBIMENTOS} WHERE ${ENTRADAS} AND ${ALOCADO} UNION ALL SELECT 'saida', d.data, d.id ${SAIDAS} ORDER BY 2 DESC, 1, 3 DESC LIMIT $4 OFFSET $5) ${movimentos(
  (tipo) => `${tipo === 'entrada' ? 'r' : 'd'}.id IN (SELECT id FROM pagina WHERE tipo = '${tipo}')`,
)}`;

/** The period's movements of the kinds asked, newest first; a run of them when `faixa` is given, else all. */
export async function listarMovimentos(periodo: Periodo, filtro: FiltroMovimento, faixa?: Faixa): Promise<Movimento[]> {
  const valores = [periodo.inicio, periodo.fim, filtro];
  const linhas = faixa
    ? await consulta<Movimento & { chave: number }>(PAGINA, [...valores, faixa.fim - faixa.inicio, faixa.inicio])
    : await consulta<Movimento & { chave: number }>(movimentos(() => '1'), valores);
  return linhas.map(({ tipo, data, descricao, detalhe, valor, ref }) => ({ tipo, data, descricao, detalhe, valor, ref }));
}

/** Every movement of the period, newest first: what the spreadsheet holds. */
export function lerMovimentos(periodo: Periodo): Promise<Movimento[]> {
  return listarMovimentos(periodo, 'tudo');
}

/** The period's totals and counts, summed by the database. */
export async function resumirFaturamento(periodo: Periodo): Promise<ResumoFaturamento> {
  const [linha] = await consulta<{ n_entradas: number; entradas: number; n_saidas: number; saidas: number }>(
    `SELECT e.n AS n_entradas, e.s AS entradas, s.n AS n_saidas, s.s AS saidas FROM (SELECT COUNT(*) AS n, COALESCE(SUM(r.valor), 0) AS s FROM ${RECEBIMENTOS} WHERE ${ENTRADAS} AND ${ALOCADO}) e, (SELECT COUNT(*) AS n, COALESCE(SUM(d.total), 0) AS s ${SAIDAS}) s`,
    [periodo.inicio, periodo.fim, 'tudo'],
  );
  return {
    entradas: arredondar(linha.entradas),
    saidas: arredondar(linha.saidas),
    saldo: arredondar(linha.entradas - linha.saidas),
    quantidadeEntradas: linha.n_entradas,
    quantidadeSaidas: linha.n_saidas,
  };
}

/** How many rows the list shows for the kinds asked. */
export function quantidadeDeMovimentos(resumo: ResumoFaturamento, filtro: FiltroMovimento): number {
  return (filtro === 'saida' ? 0 : resumo.quantidadeEntradas) + (filtro === 'entrada' ? 0 : resumo.quantidadeSaidas);
}

/** Header and one row per movement, money out as a negative amount. */
export function linhasCsvFaturamento(movimentos: readonly Movimento[]): CelulaCsv[][] {
  return [
    ['Data', 'Tipo', 'Cliente/Fornecedor', 'Detalhe', 'Valor'],
    ...movimentos.map((m) => [
      formatarData(m.data),
      m.tipo === 'entrada' ? 'Entrada' : 'Saída',
      m.descricao,
      m.detalhe,
      m.tipo === 'entrada' ? m.valor : -m.valor,
    ]),
  ];
}

export function nomeCsvFaturamento(periodo: Periodo): string {
  return `faturamento_${periodo.inicio}_${periodo.fim}.csv`;
}
