import { consulta } from '../data/banco';

/**
 * The descriptions most used in sales and quotes, most used first. Capped so the
 * autocompletion list stays small however long the history grows. The database keeps
 * each description's count as items are written (descricoes_usadas).
 */
export async function sugestoesDescricao(): Promise<string[]> {
  const linhas = await consulta<{ descricao: string }>(
    'SELECT descricao FROM descricoes_usadas ORDER BY usos DESC, descricao LIMIT 200',
  );
  return linhas.map((linha) => linha.descricao);
}
