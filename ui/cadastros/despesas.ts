// Records of expenses, shared by the expenses list and the expense form.

import { consulta, gravarItens, primeiro, transacao } from '../data/banco';
import type { Faixa } from '../data/fontePaginada';
import type { Despesa, Item } from '../data/tipos';
import { totalDosItens } from '../sales/totalDosItens';

const SQL_LISTA =
  "SELECT * FROM despesas d WHERE ($1 = '' OR d.fornecedor LIKE '%' || $1 || '%' OR d.observacao LIKE '%' || $1 || '%' OR EXISTS (SELECT 1 FROM itens_despesa i WHERE i.despesa_id = d.id AND i.descricao LIKE '%' || $1 || '%')) AND ($2 = '' OR d.data >= $2) AND ($3 = '' OR d.data <= $3)";

/**
 * Expenses whose supplier, observation or item contains `busca` (LIKE: case ignored
 * for A to Z only, % and _ act as wildcards; the number is not searched), dated
 * from `de` to `ate` inclusive (an empty bound is open), newest first; a run of them
 * when `faixa` is given.
 */
export function listarDespesas(busca: string, de: string, ate: string, faixa?: Faixa): Promise<Despesa[]> {
  const ordem = `${SQL_LISTA} ORDER BY d.data DESC, d.id DESC`;
  const valores = [busca.trim(), de, ate];
  if (!faixa) return consulta<Despesa>(ordem, valores);
  return consulta<Despesa>(`${ordem} LIMIT $4 OFFSET $5`, [...valores, faixa.fim - faixa.inicio, faixa.inicio]);
}

/** The expenses list's heading: how many expenses pass the filters and what they add up to. */
export interface ResumoDespesas {
  quantidade: number;
  total: number;
}

export async function resumirDespesas(busca: string, de: string, ate: string): Promise<ResumoDespesas> {
  const linha = await primeiro<ResumoDespesas>(
    `SELECT COUNT(*) AS quantidade, COALESCE(SUM(total), 0) AS total FROM (${SQL_LISTA})`,
    [busca.trim(), de, ate],
  );
  return linha ?? { quantidade: 0, total: 0 };
}

/** Suppliers used before, exactly as stored, in the database's binary text order. */
export async function sugestoesFornecedor(): Promise<string[]> {
  const linhas = await consulta<{ fornecedor: string }>('SELECT DISTINCT fornecedor FROM despesas ORDER BY fornecedor');
  return linhas.map((linha) => linha.fornecedor);
}

/** The descriptions most used in expenses only, most used first, at most 200. */
export async function sugestoesItensDespesa(): Promise<string[]> {
  const linhas = await consulta<{ descricao: string }>(
    'SELECT descricao FROM itens_despesa GROUP BY descricao ORDER BY COUNT(*) DESC LIMIT 200',
  );
  return linhas.map((linha) => linha.descricao);
}

export interface DadosDespesa {
  fornecedor: string;
  data: string;
  observacao: string;
  itens: readonly Item[];
}

/**
 * Stores a new expense (no `id`) or the edited one with its items, whole or not
 * at all; the supplier without surrounding blanks. Returns its id.
 */
export function salvarDespesa(dados: DadosDespesa, id?: number): Promise<number> {
  const valores = [dados.fornecedor.trim(), dados.data, totalDosItens(dados.itens), dados.observacao];
  return transacao(async (ex) => {
    let numero: number;
    if (id !== undefined) {
      await ex.executar('UPDATE despesas SET fornecedor=$1, data=$2, total=$3, observacao=$4 WHERE id=$5', [
        ...valores,
        id,
      ]);
      numero = id;
    } else {
      const { lastInsertId } = await ex.executar(
        'INSERT INTO despesas (fornecedor, data, total, observacao) VALUES ($1,$2,$3,$4)',
        valores,
      );
      numero = Number(lastInsertId);
    }
    await gravarItens('itens_despesa', numero, dados.itens, ex);
    return numero;
  });
}

export function excluirDespesa(id: number): Promise<void> {
  return transacao(async (ex) => {
    await ex.executar('DELETE FROM itens_despesa WHERE despesa_id = $1', [id]);
    await ex.executar('DELETE FROM despesas WHERE id = $1', [id]);
  });
}
