// Rules and records of quotes, shared by the quotes list and the quote form.

import { consulta, gravarItens, primeiro, transacao } from '../data/banco';
import { somarDias } from '../data/formatos';
import type { Item, Orcamento } from '../data/tipos';
import type { Faixa } from '../data/fontePaginada';
import { totalDosItens } from '../sales/totalDosItens';

export type SituacaoOrcamento = 'aberto' | 'vencido' | 'convertido';

/** The list's filter: a situation, or empty for every quote. */
export type FiltroSituacao = '' | SituacaoOrcamento;

export const VALIDADE_INICIAL = 15;

/** The last day the quote holds; empty while the quote has no date. */
export function validadeDoOrcamento(data: string, dias: number): string {
  return data === '' ? '' : somarDias(data, dias);
}

/** Converted wins over any date; on its validity date itself a quote is still open. */
export function situacaoOrcamento(
  orcamento: Pick<Orcamento, 'data_orcamento' | 'validade_dias' | 'venda_id'>,
  hoje: string,
): SituacaoOrcamento {
  if (orcamento.venda_id != null) return 'convertido';
  return validadeDoOrcamento(orcamento.data_orcamento, orcamento.validade_dias) < hoje ? 'vencido' : 'aberto';
}

/** Whole days typed into the validity box; nothing usable, zero or less counts as one. */
export function diasDeValidade(texto: string): number {
  const dias = Math.trunc(Number(texto));
  return Number.isFinite(dias) && dias > 1 ? dias : 1;
}

export interface LinhaOrcamento extends Orcamento {
  situacao: SituacaoOrcamento;
}

// The quotes whose client name or item holds `$1`, or whose number it is, in the situation
// `$2` on the day `$3`; the same rule as `situacaoOrcamento`, so the database can count and
// page them.
const SQL_LISTA =
  "SELECT * FROM (SELECT o.*, c.nome AS cliente, CASE WHEN o.venda_id IS NOT NULL THEN 'convertido' WHEN COALESCE(date(o.data_orcamento, '+' || o.validade_dias || ' days'), '') < $3 THEN 'vencido' ELSE 'aberto' END AS situacao_no_dia FROM orcamentos o JOIN clientes c ON c.id = o.cliente_id WHERE $1 = '' OR c.nome LIKE '%' || $1 || '%' OR CAST(o.id AS TEXT) = $1 OR EXISTS (SELECT 1 FROM itens_orcamento i WHERE i.orcamento_id = o.id AND i.descricao LIKE '%' || $1 || '%')) WHERE $2 = '' OR situacao_no_dia = $2";

/**
 * Quotes whose client name or item contains `busca` (LIKE: case ignored for A to Z
 * only, % and _ act as wildcards) or whose number is exactly `busca`, newest first,
 * kept when they pass `filtro` on `hoje`; a run of them when `faixa` is given.
 */
export async function listarOrcamentos(
  busca: string,
  filtro: FiltroSituacao,
  hoje: string,
  faixa?: Faixa,
): Promise<LinhaOrcamento[]> {
  const ordem = `SELECT id, cliente_id, data_orcamento, validade_dias, total, observacao, venda_id, criado_em, cliente FROM (${SQL_LISTA}) ORDER BY data_orcamento DESC, id DESC`;
  const valores = [busca.trim(), filtro, hoje];
  const linhas = await (faixa
    ? consulta<Orcamento>(`${ordem} LIMIT $4 OFFSET $5`, [...valores, faixa.fim - faixa.inicio, faixa.inicio])
    : consulta<Orcamento>(ordem, valores));
  return linhas.map((linha) => ({ ...linha, situacao: situacaoOrcamento(linha, hoje) }));
}

/** How many quotes pass the search and the filter on `hoje`. */
export async function contarOrcamentos(busca: string, filtro: FiltroSituacao, hoje: string): Promise<number> {
  const linha = await primeiro<{ quantidade: number }>(`SELECT COUNT(*) AS quantidade FROM (${SQL_LISTA})`, [
    busca.trim(),
    filtro,
    hoje,
  ]);
  return linha?.quantidade ?? 0;
}

export interface DadosOrcamento {
  cliente_id: number;
  data_orcamento: string;
  validade_dias: number;
  observacao: string;
  itens: readonly Item[];
}

/** Stores a new quote (no `id`) or the edited one with its items, whole or not at all; returns its id. */
export function salvarOrcamento(dados: DadosOrcamento, id?: number): Promise<number> {
  const valores = [
    dados.cliente_id,
    dados.data_orcamento,
    dados.validade_dias,
    totalDosItens(dados.itens),
    dados.observacao,
  ];
  return transacao(async (ex) => {
    let numero: number;
    if (id !== undefined) {
      await ex.executar(
        'UPDATE orcamentos SET cliente_id=$1, data_orcamento=$2, validade_dias=$3, total=$4, observacao=$5 WHERE id=$6',
        [...valores, id],
      );
      numero = id;
    } else {
      const { lastInsertId } = await ex.executar(
        'INSERT INTO orcamentos (cliente_id, data_orcamento, validade_dias, total, observacao) VALUES ($1,$2,$3,$4,$5)',
        valores,
      );
      numero = Number(lastInsertId);
    }
    await gravarItens('itens_orcamento', numero, dados.itens, ex);
    return numero;
  });
}

/** Removes the quote and its items; a sale made from it stays as it is. */
export function excluirOrcamento(id: number): Promise<void> {
  return transacao(async (ex) => {
    await ex.executar('DELETE FROM itens_orcamento WHERE orcamento_id = $1', [id]);
    await ex.executar('DELETE FROM orcamentos WHERE id = $1', [id]);
  });
}
