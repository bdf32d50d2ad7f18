import { lerConfigAvulsa, nativo, type ArquivoDeBackup } from '../data/banco';
import { hoje } from '../data/formatos';
import { textoDoErro } from '../data/textoDoErro';
import { escolherArquivo } from '../data/ponte';
import { caminhoBackupPadrao, FILTROS_BACKUP } from './backup';

/** Where the backups of a damaged data file are looked for, and what was found there. */
export interface BackupsAoAlcance {
  pasta: string;
  /** Newest first. */
  backups: ArquivoDeBackup[];
  /** Why the folder could not be read; the list is then empty. */
  falha?: string;
}

/**
 * The folder of the automatic backups: the one chosen in the settings when the damaged file still
 * lets it be read, else the default one.
 */
export async function pastaDosBackups(): Promise<string> {
  const escolhida = await lerConfigAvulsa('backup_pasta');
  return escolhida ? escolhida : caminhoBackupPadrao();
}

/** Newest first by the time each file was written; the same time by name, later names first. */
export function ordenarBackups(backups: readonly ArquivoDeBackup[]): ArquivoDeBackup[] {
  return [...backups].sort((a, b) => b.modificado - a.modificado || (a.nome < b.nome ? 1 : a.nome > b.nome ? -1 : 0));
}

/** Never fails: what went wrong is told in `falha`, so the screen can still offer to choose a file. */
export async function procurarBackups(): Promise<BackupsAoAlcance> {
  let pasta = '';
  try {
    pasta = await pastaDosBackups();
    return { pasta, backups: ordenarBackups(await nativo.listarBackups(pasta)) };
  } catch (erro) {
    return { pasta, backups: [], falha: textoDoErro(erro) };
  }
}

/** The name under which the damaged file is kept in the data folder, dated so that it says when. */
export function nomeDoDanificado(dia: string = hoje()): string {
  return `danificado_${dia}.db`;
}

/**
 * Restores `origem` over the damaged file, which stays in the data folder under its dated name
 * (and, like before every restore, as antes_da_restauracao.db). On success the program restarts
 * and this never settles.
 */
export function restaurarSobreDanificado(origem: string): Promise<void> {
  return nativo.restaurar(origem, nomeDoDanificado());
}

/** A backup file picked anywhere with the open-file dialog; null when the user cancels. */
export function escolherBackup(): Promise<string | null> {
  return escolherArquivo('Escolher um backup', FILTROS_BACKUP);
}
