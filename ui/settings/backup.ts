import { executar, lerConfig, nativo, registrarLog, salvarConfig, transacao } from '../data/banco';
import { textoDoErro } from '../data/textoDoErro';
import { juntarCaminho } from '../data/caminho';
import { hoje, somarDias } from '../data/formatos';
import { escolherArquivo, escolherPasta, salvarArquivo, type FiltroArquivo } from '../data/ponte';
import type { Avisar, Confirmar, Tentar } from '../data/interacao';

/** Automatic backups kept in their folder; older ones are deleted after each run. */
export const BACKUPS_MANTIDOS = 8;

export const FILTROS_BACKUP: FiltroArquivo[] = [{ nome: 'Backup Quintabel', extensoes: ['db'] }];

/**
 * Writes a complete copy of the open database to `destino`. SQLite writes it
 * itself, so it is consistent while the program is in use and needs no
 * companion files; it refuses an existing target, which is deleted first.
 */
export async function copiarBanco(destino: string): Promise<void> {
  await nativo.liberarDestino(destino);
  // SQLite's own text ("unable to open database: …") says nothing to a shop owner.
  await executar('VACUUM INTO $1', [destino]).catch((erro: unknown) => {
    throw new Error(`Não foi possível gravar o backup: ${textoDoErro(erro)}`);
  });
}

/**
 * A copy is due on the first run ever and once seven calendar days have passed
 * since the last one. A last date in the future (the clock was set back) waits
 * for seven days after that date. Dates compare as text.
 */
export function backupDevido(ultimo: string, dia: string): boolean {
  return ultimo === '' || somarDias(ultimo, 7) <= dia;
}

/** Where automatic backups go while no folder was chosen: Backups in the documents area, created when missing. */
export async function pastaBackupPadrao(): Promise<string> {
  return nativo.pastaDocumentos('Backups');
}

/** The same folder's path, to show it; it is made only when a backup is written there. */
export async function caminhoBackupPadrao(): Promise<string> {
  return juntarCaminho(await nativo.pastaDocumentos(''), 'Backups');
}

/**
 * The name a damaged automatic copy is kept under: not one of the automatic
 * names, so it is never counted among the ones kept nor pruned.
 */
export function nomeDaCopiaDanificada(dia: string): string {
  return `danificado_quintabel_auto_${dia}.db`;
}

/**
 * The weekly automatic backup. Resolves to the path of the copy it made or
 * tried to make, or to nothing when none was due. A failed copy is silent and
 * still counts as this week's run, so a bad folder is not retried at every start.
 * Each copy is read back in full before the old ones are pruned: a copy that
 * failed or came out damaged prunes nothing, so a week without a good copy never
 * pushes out the oldest of the good ones kept.
 */
export async function fazerBackupAutomatico(): Promise<string | undefined> {
  const config = await lerConfig();
  const pasta = config.backup_pasta || (await pastaBackupPadrao());
  const dia = hoje();
  if (!backupDevido(config.backup_ultimo ?? '', dia)) return undefined;
  const caminho = juntarCaminho(pasta, `quintabel_auto_${dia}.db`);
  const copiado = await copiarBanco(caminho).then(
    () => true,
    () => false,
  );
  await salvarConfig('backup_ultimo', dia);
  if (!copiado) return caminho;
  const danificada = nomeDaCopiaDanificada(dia);
  const dano = await nativo.conferirCopia(caminho, danificada);
  if (dano !== null) {
    registrarLog(`backup automático danificado, guardado como ${danificada}: ${dano}`);
    return caminho;
  }
  await nativo.limparBackups(pasta, BACKUPS_MANTIDOS);
  return caminho;
}

/** "Fazer backup agora": a copy wherever the user saves it. */
export async function fazerBackupManual({ tentar }: { tentar: Tentar }): Promise<void> {
  const destino = await salvarArquivo('Fazer backup', `quintabel_backup_${hoje()}.db`, FILTROS_BACKUP);
  if (destino === null) return;
  await tentar(() => copiarBanco(destino), 'Backup salvo com sucesso.');
}

/**
 * "Restaurar backup": after confirmation the host stages the chosen file and
 * restarts the program. The desktop program starts a new process with a new
 * page, and so does the Windows edition, so on success this never settles there;
 * a program that starts again in its own process (the loopback server, the
 * Windows edition in its test mode) answers, and this
 * resolves true: the page must load again to show the restored data.
 */
export async function pedirRestauracao({ confirmar, tentar }: { confirmar: Confirmar; tentar: Tentar }): Promise<boolean> {
  const origem = await escolherArquivo('Restaurar backup', FILTROS_BACKUP);
  if (origem === null) return false;
  const sim = await confirmar({
    titulo: 'Restaurar backup',
    texto:
      'Todos os dados atuais serão substituídos pelos do backup escolhido (uma cópia de segurança dos dados atuais é guardada). O Quintabel será reiniciado.',
    acao: 'Restaurar e reiniciar',
    perigo: true,
  });
  if (!sim) return false;
  return tentar(() => nativo.restaurar(origem));
}

/**
 * "Escolher pasta": the new folder gets a backup at the next start, even when
 * one was made today in the old folder. Resolves true when a folder was chosen,
 * so the page reads the settings again.
 */
export async function escolherPastaBackup({ avisar }: { avisar: Avisar }): Promise<boolean> {
  const pasta = await escolherPasta('Pasta do backup automático');
  if (pasta === null) return false;
  await transacao(async (ex) => {
    await salvarConfig('backup_pasta', pasta, ex);
    await salvarConfig('backup_ultimo', '', ex);
  });
  avisar('Pasta de backup automático definida. O próximo backup será feito ao abrir o programa.');
  return true;
}
