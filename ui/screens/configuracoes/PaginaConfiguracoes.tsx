import { useCallback, useEffect, useState } from 'react';
import { lerConfig } from '../../data/banco';
import { lerVersao } from '../../data/ponte';
import { Cabecalho } from '../comum/Cabecalho';
import { SecaoBackup } from './SecaoBackup';
import { SecaoDiagnostico } from './SecaoDiagnostico';
import { SecaoEmpresa } from './SecaoEmpresa';
import { SecaoSenha } from './SecaoSenha';

/**
 * What the user changes rarely. The company, the settings, the version and the
 * log's path are read at once when the page opens; a failed read goes to the
 * window's catcher and leaves the rest of the page working.
 */
export function PaginaConfiguracoes() {
  const [config, setConfig] = useState<Record<string, string>>({});
  const [versao, setVersao] = useState('');

  const reler = useCallback(() => void lerConfig().then(setConfig), []);

  useEffect(() => {
    reler();
    void lerVersao().then(setVersao);
  }, [reler]);

  return (
    <>
      <Cabecalho titulo="Configurações" />
      <div className="flex flex-col gap-6 px-8 py-6">
        <SecaoEmpresa />
        <SecaoSenha senhaHash={config.senha_hash ?? ''} reler={reler} />
        <SecaoBackup pasta={config.backup_pasta ?? ''} ultimo={config.backup_ultimo ?? ''} reler={reler} />
        <SecaoDiagnostico />
        <p className="text-center text-xs text-slate-500">Quintabel versão {versao}</p>
      </div>
    </>
  );
}
