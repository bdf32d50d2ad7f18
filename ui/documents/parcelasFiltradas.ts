// The receivables report as the database answers it: the installments that pass the period,
// the search, the situation and the aging band, read a page at a time, and their totals summed
// by the database (from the sums it keeps per due date, unless there is a search), so a shop's
// years of installments never travel whole to the page.

import { consulta } from '../data/banco';
import { arredondar, somarDias } from '../data/formatos';
import { LINHAS_POR_PAGINA, type Faixa } from '../data/fontePaginada';
import { EPSILON } from '../sales/parcelas';
import type { FiltroSituacao, ParcelaRelatorio, TotaisParcelas } from './contasAReceber';
import { FAIXAS_ATRASO, type FaixaAtraso, type TotalFaixa } from './faixasAtraso';
import type { Periodo } from './periodo';
import { sqlEmAberto, sqlTotalDeParcelas } from '../sales/devido';

export interface FiltrosParcelas {
  periodo: Periodo;
  busca: string;
  situacao: FiltroSituacao;
}

// $1–$3 period and search, $4 the situation, $5 the day judged on, $6 the band (empty for all),
// $7 onwards the first due date of each band of overdue days, nearest first.
const LIMITES = FAIXAS_ATRASO.filter((f) => Number.isFinite(f.ateDias));

const base = (vencimento: string) =>
  `SELECT p.*, c.nome AS cliente, v.cliente_id, v.meio_pagamento, ${sqlTotalDeParcelas('p.venda_id')} AS total FROM parcelas_saldo p JOIN vendas v ON v.id = p.venda_id JOIN clientes c ON c.id = v.cliente_id WHERE ${vencimento} BETWEEN $1 AND $2 AND ($3 = '' OR c.nome LIKE '%' || $3 || '%' OR CAST(v.id AS TEXT) = $3)`;

const COLUNAS = 'id, venda_id, numero, valor, data_vencimento, data_pagamento, status, pago, cliente, cliente_id, meio_pagamento, total';

// What is still missing (nothing once stored as paid).
const FALTA = `CASE WHEN status = 'pago' THEN 0 ELSE valor - pago END`;

/**
 * How a query reads what the filters and bands ask of an installment besides its stored status
 * and due date: whether it is still owed, whether it received more than half a centavo, and
 * whether half a centavo or less is missing on it. An installment's row works them out; the
 * totals kept per due date hold them as columns of their key.
 */
interface Criterios {
  devida: string;
  recebeu: string;
  nadaFalta: string;
}

const DA_PARCELA: Criterios = { devida: sqlEmAberto(), recebeu: `pago > ${EPSILON}`, nadaFalta: `${FALTA} <= ${EPSILON}` };
const DO_VENCIMENTO: Criterios = { devida: 'devida', recebeu: 'recebeu', nadaFalta: 'nada_falta' };

// The band of days overdue: none when nothing is missing, "a vencer" from the day itself on,
// then each band down to its first day.
const faixa = (c: Criterios) =>
  `CASE WHEN ${c.nadaFalta} THEN NULL ${LIMITES.map((f, i) => `WHEN data_vencimento >= $${7 + i} THEN '${f.faixa}'`).join(' ')} ELSE '${FAIXAS_ATRASO[FAIXAS_ATRASO.length - 1].faixa}' END`;

// "Em aberto" is every installment still owed; "Com pagamento parcial" one still open
// that received money, overdue or not; "Vencidas", "A vencer" and "Quitadas" follow the
// situation the rows show: overdue before partly paid, partly paid before due.
const situacao = (c: Criterios) =>
  `($4 = '' OR ($4 = 'aberto' AND ${c.devida}) OR ($4 = 'pago' AND status = 'pago') OR ($4 = 'vencida' AND ${c.devida} AND data_vencimento < $5) OR ($4 = 'parcial' AND ${c.devida} AND ${c.recebeu}) OR ($4 = 'pendente' AND ${c.devida} AND data_vencimento >= $5 AND NOT (${c.recebeu})))`;

const FAIXA = faixa(DA_PARCELA);
const SITUACAO = situacao(DA_PARCELA);

const filtradas = (vencimento: string) =>
  `SELECT * FROM (SELECT *, ${FAIXA} AS faixa_atraso FROM (${base(vencimento)}) WHERE ${SITUACAO}) WHERE $6 = '' OR faixa_atraso = $6`;
const FILTRADAS = filtradas('p.data_vencimento');
// Deep in the list the due-date index would be walked row by row over every installment
// before the page, paid ones included; reading the table whole and sorting it is faster there.
const FILTRADAS_SEM_INDICE = filtradas('+p.data_vencimento');
const FUNDO = 20 * LINHAS_POR_PAGINA;

// Summed with a search, the installments ask for their client and sale only to test it. When
// only installments still owed can pass, they are read from the index of those alone; otherwise
// the due-date index is left aside, since over years it would visit most of the table a row at a
// time.
const paraSomar = (soDevidas: boolean) =>
  `SELECT *, ${FAIXA} AS faixa_atraso FROM (SELECT id, status, data_vencimento, valor, pago FROM parcelas_saldo p WHERE ${soDevidas ? "p.status = 'pendente' AND p.data_vencimento" : '+p.data_vencimento'} BETWEEN $1 AND $2 AND EXISTS (SELECT 1 FROM vendas v JOIN clientes c ON c.id = v.cliente_id WHERE v.id = p.venda_id AND (c.nome LIKE '%' || $3 || '%' OR CAST(v.id AS TEXT) = $3)) AND ${SITUACAO})`;
const SO_DEVIDAS: readonly FiltroSituacao[] = ['aberto', 'vencida', 'parcial', 'pendente'];

const ORDEM = 'ORDER BY data_vencimento, cliente, id';

function valores(filtros: FiltrosParcelas, dia: string, faixa: FaixaAtraso | undefined) {
  return [
    filtros.periodo.inicio,
    filtros.periodo.fim,
    filtros.busca.trim(),
    filtros.situacao,
    dia,
    faixa ?? '',
    ...LIMITES.map((f) => somarDias(dia, -f.ateDias)),
  ];
}

/** The installments that pass the filters and the band, by due date then client; a run of them when `faixa` is given. */
export function listarParcelasFiltradas(
  filtros: FiltrosParcelas,
  dia: string,
  banda?: FaixaAtraso,
  faixa?: Faixa,
): Promise<ParcelaRelatorio[]> {
  // The same name on one due date is ordered by the installment, so pages never overlap.
  // A page deep in the list first finds its installments by the order alone, then reads
  // their amounts and sizes: the rows skipped on the way cost no sums.
  const todas = `SELECT ${COLUNAS} FROM (${FILTRADAS})`;
  if (!faixa) return consulta<ParcelaRelatorio>(`${todas} ${ORDEM}`, valores(filtros, dia, banda));
  const n = 7 + LIMITES.length;
  return consulta<ParcelaRelatorio>(
    `${todas} WHERE id IN (SELECT id FROM (${faixa.inicio < FUNDO ? FILTRADAS : FILTRADAS_SEM_INDICE}) ${ORDEM} LIMIT $${n} OFFSET $${n + 1}) ${ORDEM}`,
    [...valores(filtros, dia, banda), faixa.fim - faixa.inicio, faixa.inicio],
  );
}

/** One band's sums over the filtered installments; `faixa` is null for those with nothing missing. */
export interface GrupoParcelas {
  faixa: FaixaAtraso | null;
  quantidade: number;
  falta: number;
  vencido: number;
  a_vencer: number;
  recebido: number;
}

// The sums per band, over installments (`quantidade` counts them, the amounts are reais) or over
// totals per due date (`quantidade` adds their counts, the amounts are whole centavos).
const somasPorFaixa = (origem: string, quantidade: string, falta: string, recebido: string, escala: string) =>
  `SELECT faixa_atraso AS faixa, ${quantidade} AS quantidade, COALESCE(SUM(${falta}), 0)${escala} AS falta, COALESCE(SUM(CASE WHEN status = 'pendente' AND data_vencimento < $5 THEN ${falta} END), 0)${escala} AS vencido, COALESCE(SUM(CASE WHEN status = 'pendente' AND data_vencimento >= $5 THEN ${falta} END), 0)${escala} AS a_vencer, COALESCE(SUM(${recebido}), 0)${escala} AS recebido FROM (${origem}) GROUP BY faixa_atraso`;

// With no search every filter and band is a function of the due date and of the key of the
// totals kept per due date, so a few rows a day are summed instead of every installment.
const POR_VENCIMENTO = somasPorFaixa(
  `SELECT *, ${faixa(DO_VENCIMENTO)} AS faixa_atraso FROM totais_por_vencimento WHERE data_vencimento BETWEEN $1 AND $2 AND ${situacao(DO_VENCIMENTO)}`,
  'SUM(quantidade)',
  'falta_centavos',
  'recebido_centavos',
  ' / 100.0',
);
const porParcela = (soDevidas: boolean) => somasPorFaixa(paraSomar(soDevidas), 'COUNT(*)', FALTA, 'pago', '');

/** The filtered installments summed per band, every band in one pass. */
export function agruparParcelas(filtros: FiltrosParcelas, dia: string): Promise<GrupoParcelas[]> {
  const query = filtros.busca.trim() === '' ? POR_VENCIMENTO : porParcela(SO_DEVIDAS.includes(filtros.situacao));
  return consulta<GrupoParcelas>(query, valores(filtros, dia, undefined));
}

/** How many rows the table shows, and the three totals over them: one band's, or every row's. */
export function totaisDosGrupos(
  grupos: readonly GrupoParcelas[],
  banda: FaixaAtraso | undefined,
): { quantidade: number; totais: TotaisParcelas } {
  const escolhidos = banda ? grupos.filter((g) => g.faixa === banda) : grupos;
  const soma = (f: (g: GrupoParcelas) => number) => arredondar(escolhidos.reduce((s, g) => s + f(g), 0));
  return {
    quantidade: escolhidos.reduce((s, g) => s + g.quantidade, 0),
    totais: { vencido: soma((g) => g.vencido), aVencer: soma((g) => g.a_vencer), recebido: soma((g) => g.recebido) },
  };
}

/** Every band, in the order shown, with what is missing on its installments. */
export function faixasDosGrupos(grupos: readonly GrupoParcelas[]): TotalFaixa[] {
  return FAIXAS_ATRASO.map(({ faixa, rotulo }) => {
    const grupo = grupos.find((g) => g.faixa === faixa);
    return { faixa, rotulo, valor: arredondar(grupo?.falta ?? 0), quantidade: grupo?.quantidade ?? 0 };
  });
}
