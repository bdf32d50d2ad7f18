import { consulta } from '../data/banco';

/**
 * The descriptions most used in sales and quotes, most used first. Capped so the
 * autocompletion list stays small however long the history grows.
 */
export async function sugestoesDescricao(): Promise<string[]> {
  const linhas = await consulta<{ descricao: string }>(
    'SELECT descricao FROM (SELECT descricao FROM itens_venda UNION ALL SELECT descricao FROM itens_orcamento) GROUP BY descricao ORDER BY COUNT(*) DESC LIMIT 200',
  );
  return linhas.map((linha) => linha.descricao);
}
