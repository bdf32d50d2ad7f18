import { consulta } from './banco';
import { danoDoBanco } from './falhaDoBanco';
import { textoDoErro } from './textoDoErro';

/**
 * Reads every page of the data file (PRAGMA quick_check): SQLite's findings when it is damaged,
 * undefined when it is sound. A damaged page the start did not happen to read is found here
 * before the work of the day is written on top of it. Any other failure is thrown.
 */
export async function verificarIntegridade(): Promise<string | undefined> {
  let linhas: { quick_check: string }[];
  try {
    linhas = await consulta<{ quick_check: string }>('PRAGMA quick_check');
  } catch (erro) {
    const dano = danoDoBanco(textoDoErro(erro));
    if (dano !== undefined) return dano;
    throw erro;
  }
  const achados = linhas.map((l) => l.quick_check);
  return achados.length === 1 && achados[0] === 'ok' ? undefined : achados.join('; ');
}
