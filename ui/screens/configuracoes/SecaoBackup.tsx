import { useEffect, useState } from 'react';
import { DatabaseBackup, FolderOpen, RotateCcw } from 'lucide-react';
import { formatarData } from '../../data/formatos';
import { useInterface } from '../comum/servicos';
import {
  BACKUPS_MANTIDOS,
  escolherPastaBackup,
  fazerBackupManual,
  caminhoBackupPadrao,
  pedirRestauracao,
} from '../../settings/backup';
import { SecaoConfiguracao } from './SecaoConfiguracao';

interface Props {
  /** The chosen folder of the automatic backups; empty for the default one. */
  pasta: string;
  /** Date of the last automatic backup run; empty when none has run. */
  ultimo: string;
  reler: () => void;
}

export function SecaoBackup({ pasta, ultimo, reler }: Props) {
  const servicos = useInterface();
  const [padrao, setPadrao] = useState<string>();

  useEffect(() => {
    // The default folder's real path on this computer, shown instead of a description of it.
    if (pasta === '' && padrao === undefined) void caminhoBackupPadrao().then(setPadrao);
  }, [pasta, padrao]);

  async function restaurar() {
    if (await pedirRestauracao(servicos)) window.location.reload();
  }

  async function escolherPasta() {
    if (await escolherPastaBackup(servicos)) reler();
  }

  return (
    <SecaoConfiguracao
      icone={DatabaseBackup}
      titulo="Backup"
      descricao="Os dados ficam só neste computador. Guarde cópias em um pendrive ou em uma pasta do Google Drive / OneDrive."
    >
      <div className="flex flex-col gap-4">
        <div className="flex flex-wrap gap-2">
          <button type="button" className="btn-primario" onClick={() => void fazerBackupManual(servicos)}>
            <DatabaseBackup size={16} /> Fazer backup agora
          </button>
          <button type="button" className="btn-secundario" onClick={() => void restaurar()}>
            <RotateCcw size={16} /> Restaurar backup
          </button>
        </div>
        <div className="rounded-md border border-slate-200 bg-slate-50 p-4">
          <p className="font-medium text-slate-800">Backup automático semanal</p>
          <p className="mt-0.5 text-slate-600">
            Pasta:{' '}
            {pasta ? (
              <span className="selecionavel font-medium break-all">{pasta}</span>
            ) : (
              <span className="font-medium">
                <span className="selecionavel break-all">{padrao ?? '…'}</span> (padrão)
              </span>
            )}
            <br />
            Último: {ultimo ? formatarData(ultimo) : 'ainda não realizado'} · são mantidas as {BACKUPS_MANTIDOS} cópias
            mais recentes.
          </p>
          <button type="button" className="btn-secundario mt-3" onClick={() => void escolherPasta()}>
            <FolderOpen size={16} /> Escolher pasta
          </button>
        </div>
      </div>
    </SecaoConfiguracao>
  );
}
