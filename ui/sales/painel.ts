import { consulta, primeiro } from '../data/banco';
import { MESES, somarDias } from '../data/formatos';
import { sqlEmAberto, sqlTotalDeParcelas } from './devido';

/** The month's money and what is still open, as SQLite sums them. */
export interface ResumoMes {
  recebido: number;
  despesas: number;
  vendas: number;
  qtd_vendas: number;
  a_receber: number;
  vencido: number;
  qtd_vencidas: number;
  orcamentos_abertos: number;
}

/** An open installment as the dashboard lists it; `valor` is what is still missing. */
export interface LinhaPainel {
  id: number;
  venda_id: number;
  numero: number;
  valor: number;
  pago: number;
  data_vencimento: string;
  cliente: string;
  cliente_id: number;
  total: number;
}

/** How far ahead the upcoming list looks, today and its last day included. */
export const DIAS_A_VENCER = 15;
const LINHAS_POR_LISTA = 8;

// A month's rows are the texts that start with "YYYY-MM": those from the month itself up to,
// not including, the text one past it, a range the date indexes answer. What is still open is
// summed in one pass over the open installments: asking the due-date index for the late ones
// would visit most of the table twice, once through the index and once for each row.
const SQL_RESUMO =
  `SELECT (SELECT COALESCE(SUM(valor),0) FROM recebimentos WHERE data >= $1 AND data < $3) AS recebido, (SELECT COALESCE(SUM(total),0) FROM despesas WHERE data >= $1 AND data < $3) AS despesas, (SELECT COALESCE(SUM(total),0) FROM vendas WHERE data_venda >= $1 AND data_venda < $3) AS vendas, (SELECT COUNT(*) FROM vendas WHERE data_venda >= $1 AND data_venda < $3) AS qtd_vendas, abertas.a_receber, abertas.vencido, abertas.qtd_vencidas, (SELECT COUNT(*) FROM orcamentos WHERE venda_id IS NULL AND date(data_orcamento, '+' || validade_dias || ' days') >= $2) AS orcamentos_abertos FROM (SELECT COALESCE(SUM(falta),0) AS a_receber, COALESCE(SUM(CASE WHEN data_vencimento < $2 THEN falta END),0) AS vencido, COUNT(CASE WHEN data_vencimento < $2 THEN 1 END) AS qtd_vencidas FROM (SELECT valor - pago AS falta, data_vencimento FROM parcelas_saldo ps WHERE ${sqlEmAberto('ps')})) abertas`;

const SQL_LISTA =
  `SELECT p.id, p.venda_id, p.numero, p.valor - p.pago AS valor, p.pago, p.data_vencimento, c.nome AS cliente, v.cliente_id, ${sqlTotalDeParcelas('p.venda_id')} AS total FROM parcelas_saldo p JOIN vendas v ON v.id = p.venda_id JOIN clientes c ON c.id = v.cliente_id WHERE ${sqlEmAberto('p')}`;

export function lerResumoDoMes(dia: string): Promise<ResumoMes | undefined> {
  const mes = dia.slice(0, 7);
  const depois = mes.slice(0, -1) + String.fromCharCode(mes.charCodeAt(mes.length - 1) + 1);
  return primeiro<ResumoMes>(SQL_RESUMO, [mes, dia, depois]);
}

export function lerParcelasVencidas(dia: string): Promise<LinhaPainel[]> {
  return consulta<LinhaPainel>(
    `${SQL_LISTA} AND p.data_vencimento < $1 ORDER BY p.data_vencimento LIMIT ${LINHAS_POR_LISTA}`,
    [dia],
  );
}

export function lerParcelasAVencer(dia: string): Promise<LinhaPainel[]> {
  return consulta<LinhaPainel>(
    `${SQL_LISTA} AND p.data_vencimento BETWEEN $1 AND $2 ORDER BY p.data_vencimento LIMIT ${LINHAS_POR_LISTA}`,
    [dia, somarDias(dia, DIAS_A_VENCER)],
  );
}

/** The greeting for a local hour from 0 to 23. */
export function saudacao(hora: number): string {
  if (hora < 12) return 'Bom dia!';
  if (hora < 18) return 'Boa tarde!';
  return 'Boa noite!';
}

/** The month of a `YYYY-MM-DD` date as written in running text: "março". */
export function mesPorExtenso(dia: string): string {
  return MESES[Number(dia.slice(5, 7)) - 1].toLowerCase();
}
