import { consulta, primeiro } from '../data/banco';
import type { Venda } from '../data/tipos';
import type { Faixa } from '../data/fontePaginada';
import { fraseDeBusca } from '../data/busca';
import { EPSILON } from './parcelas';
import { quitada as parcelaQuitada, sqlEmAberto, sqlTotalDeParcelas } from './devido';

/** A sale as the sales list shows it, with what was received and how many installments are late. */
export interface LinhaVenda extends Venda {
  /** What was credited to its installments. */
  pago: number;
  /** Installments stored `pendente` and due before the day of the query, partly paid ones included. */
  vencidas: number;
  /** How many installments it has. */
  parcelas: number;
}

export type FiltroSituacao = '' | 'quitada' | 'aberto' | 'vencida';

export const FILTROS_SITUACAO: readonly { valor: FiltroSituacao; rotulo: string }[] = [
  { valor: '', rotulo: 'Todas' },
  { valor: 'quitada', rotulo: 'Quitadas' },
  { valor: 'aberto', rotulo: 'Em aberto' },
  { valor: 'vencida', rotulo: 'Com parcela vencida' },
];

export interface FiltrosVendas {
  busca: string;
  /** `YYYY-MM-DD` or empty for an open start. */
  de: string;
  /** `YYYY-MM-DD` or empty for an open end. */
  ate: string;
  /** Only this client's sales; none lists everyone's. */
  clienteId?: number;
  /** Only sales in this situation; none or empty lists all. */
  situacao?: FiltroSituacao;
}

export type SituacaoVenda = 'quitada' | 'vencida' | 'aberto';

export function quitada(venda: Pick<LinhaVenda, 'pago' | 'total'>): boolean {
  return parcelaQuitada(venda.total, venda.pago);
}

/** The badge: settled first, then late, else open. */
export function situacaoVenda(venda: Pick<LinhaVenda, 'pago' | 'total' | 'vencidas'>): SituacaoVenda {
  if (quitada(venda)) return 'quitada';
  if (venda.vencidas > 0) return 'vencida';
  return 'aberto';
}

export function rotuloSituacaoVenda(venda: Pick<LinhaVenda, 'pago' | 'total' | 'vencidas'>): string {
  switch (situacaoVenda(venda)) {
    case 'quitada':
      return 'Quitada';
    case 'vencida':
      return `${venda.vencidas} vencida(s)`;
    case 'aberto':
      return 'Em aberto';
  }
}

/** "À vista" or the installment count ("3x"), then the means when there is one: "À vista · Pix". */
export function descricaoPagamento(venda: Pick<LinhaVenda, 'forma_pagamento' | 'meio_pagamento' | 'parcelas'>): string {
  const forma = venda.forma_pagamento === 'avista' ? 'À vista' : `${venda.parcelas}x`;
  return venda.meio_pagamento ? `${forma} · ${venda.meio_pagamento}` : forma;
}

// The sales that pass the search, the dates and the client, and then the situation `$6`, judged
// on what each sale keeps: what its installments received, and the earliest due date of those
// still owed, late when before the day `$5`. A late sale is open too, so it passes both "Em
// aberto" and "Com parcela vencida".
//
// The search `$1` holds the sale whose number it is (`$8`, null unless `$1` is one), or whose
// client's name or an item's description contains it. The candidates come by index: from the
// trigram indexes by `$7`; for fewer than three letters or a wildcard, from the client names and
// the kept list of descriptions read by LIKE, both far smaller than the sales and their items.
// The heading reads only the candidates; a page walks the sales by date and keeps the
// candidates (the unary + keeps SQLite from starting at them), or a common word would have
// every one of its sales read and sorted for one page.
type Busca = 'nenhuma' | 'indexada' | 'curta';

const sqlBusca = (busca: Busca, pagina: boolean) => {
  if (busca === 'nenhuma') return '1';
  const m = pagina ? '+' : '';
  const clientes =
    busca === 'indexada'
      ? `b.id IN (SELECT rowid FROM busca_clientes WHERE busca_clientes MATCH 'nome : ' || $7) AND b.nome LIKE '%' || $1 || '%'`
      : `b.nome LIKE '%' || $1 || '%'`;
  const itens =
    busca === 'indexada'
      ? `i.id IN (SELECT rowid FROM busca_itens_venda WHERE busca_itens_venda MATCH $7) AND i.descricao LIKE '%' || $1 || '%'`
      : `i.descricao IN (SELECT d.descricao FROM descricoes_usadas d WHERE d.descricao LIKE '%' || $1 || '%')`;
  return `(${m}v.id = $8 OR ${m}v.cliente_id IN (SELECT b.id FROM clientes b WHERE ${clientes}) OR ${m}v.id IN (SELECT i.venda_id FROM itens_venda i WHERE ${itens}))`;
};

const sqlFiltros = (busca: Busca, pagina: boolean) =>
  `${sqlBusca(busca, pagina)} AND ($2 = '' OR v.data_venda >= $2) AND ($3 = '' OR v.data_venda <= $3) AND ($4 = 0 OR v.cliente_id = $4) AND ($6 = '' OR ($6 = 'quitada' AND v.recebido >= v.total - ${EPSILON}) OR ($6 = 'aberto' AND v.recebido < v.total - ${EPSILON}) OR ($6 = 'vencida' AND v.vencimento_aberto < $5))`;

// Only a sale with a late installment has its installments counted.
const sqlLista = (busca: Busca) =>
  `SELECT v.id, v.cliente_id, v.data_venda, v.total, v.forma_pagamento, v.meio_pagamento, v.observacao, v.orcamento_id, v.criado_em, c.nome AS cliente, v.recebido AS pago, CASE WHEN v.vencimento_aberto < $5 THEN (SELECT COUNT(*) FROM parcelas p WHERE p.venda_id = v.id AND ${sqlEmAberto('p')} AND p.data_vencimento < $5) ELSE 0 END AS vencidas, ${sqlTotalDeParcelas('v.id')} AS parcelas FROM vendas v JOIN clientes c ON c.id = v.cliente_id WHERE ${sqlFiltros(busca, true)}`;

/** The sales list's heading: how many sales pass the filters, what they add up to and what they received. */
export interface ResumoVendas {
  quantidade: number;
  total: number;
  recebido: number;
}

function consultaDeVendas(filtros: FiltrosVendas, dia: string) {
  const busca = filtros.busca.trim();
  const frase = fraseDeBusca(busca);
  const numero = /^[1-9][0-9]{0,14}$/.test(busca) ? Number(busca) : null;
  return {
    busca: (busca === '' ? 'nenhuma' : frase === null ? 'curta' : 'indexada') as Busca,
    valores: [busca, filtros.de, filtros.ate, filtros.clienteId ?? 0, dia, filtros.situacao ?? '', frase ?? '', numero],
  };
}

/**
 * Sales matching the filters, newest first (the higher number first on one date); `dia`
 * decides which installments are late. A run of them when `faixa` is given, else all.
 */
export function listarVendas(filtros: FiltrosVendas, dia: string, faixa?: Faixa): Promise<LinhaVenda[]> {
  const { busca, valores } = consultaDeVendas(filtros, dia);
  const ordem = `${sqlLista(busca)} ORDER BY v.data_venda DESC, v.id DESC`;
  if (!faixa) return consulta<LinhaVenda>(ordem, valores);
  return consulta<LinhaVenda>(`${ordem} LIMIT $9 OFFSET $10`, [...valores, faixa.fim - faixa.inicio, faixa.inicio]);
}

export async function resumirVendas(filtros: FiltrosVendas, dia: string): Promise<ResumoVendas> {
  const { busca, valores } = consultaDeVendas(filtros, dia);
  const linha = await primeiro<ResumoVendas>(
    `SELECT COUNT(*) AS quantidade, COALESCE(SUM(v.total), 0) AS total, COALESCE(SUM(v.recebido), 0) AS recebido FROM vendas v WHERE ${sqlFiltros(busca, false)}`,
    valores,
  );
  return linha ?? { quantidade: 0, total: 0, recebido: 0 };
}

/** A client's name, empty when the client does not exist. */
export async function lerNomeCliente(clienteId: number): Promise<string> {
  const linha = await primeiro<{ nome: string }>('SELECT nome FROM clientes WHERE id = $1', [clienteId]);
  return linha?.nome ?? '';
}
