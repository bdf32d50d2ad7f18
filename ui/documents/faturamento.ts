import { consulta } from '../data/banco';
import { arredondar, formatarData } from '../data/formatos';
import type { CelulaCsv } from './exportarCsv';
import type { Periodo } from './periodo';

export type TipoMovimento = 'entrada' | 'saida';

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

export interface TotaisFaturamento {
  entradas: number;
  saidas: number;
  saldo: number;
}

// A receipt counts on the day the money came in, whatever the date of the sales it paid. The
// receipts are found by their date index: left to choose, SQLite would rather read every
// allocation in receipt order to spare the grouping a sort, tens of times slower for one day.
const MOVIMENTOS =
  "SELECT 'entrada' AS tipo, r.data AS data, c.nome AS descricao, CASE WHEN COUNT(DISTINCT p.venda_id) = 1 THEN 'Venda nº ' || MIN(p.venda_id) || ' · parcela ' || GROUP_CONCAT(p.numero, ', ') ELSE 'Pagamento de ' || COUNT(*) || ' parcelas' END || CASE WHEN SUM(rp.valor) < MAX(p.valor) - 0.005 AND COUNT(*) = 1 THEN ' (parcial)' ELSE '' END || CASE WHEN r.meio <> '' THEN ' · ' || r.meio ELSE '' END AS detalhe, r.valor, MIN(p.venda_id) AS ref FROM recebimentos r INDEXED BY idx_recebimentos_data JOIN clientes c ON c.id = r.cliente_id JOIN recebimento_parcelas rp ON rp.recebimento_id = r.id JOIN parcelas p ON p.id = rp.parcela_id WHERE r.data BETWEEN $1 AND $2 GROUP BY r.id UNION ALL SELECT 'saida', d.data, d.fornecedor, 'Despesa nº ' || d.id || CASE WHEN d.observacao <> '' THEN ' · ' || d.observacao ELSE '' END, d.total, d.id FROM despesas d WHERE d.data BETWEEN $1 AND $2 ORDER BY 2 DESC";

/** The period's movements, newest first. */
export function lerMovimentos(periodo: Periodo): Promise<Movimento[]> {
  return consulta<Movimento>(MOVIMENTOS, [periodo.inicio, periodo.fim]);
}

export function totaisFaturamento(movimentos: readonly Movimento[]): TotaisFaturamento {
  let entradas = 0;
  let saidas = 0;
  for (const m of movimentos) {
    if (m.tipo === 'entrada') entradas += m.valor;
    else saidas += m.valor;
  }
  return { entradas: arredondar(entradas), saidas: arredondar(saidas), saldo: arredondar(entradas - saidas) };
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
