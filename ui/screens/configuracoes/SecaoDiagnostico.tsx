import { useEffect, useState } from 'react';
import { FolderOpen, Stethoscope } from 'lucide-react';
import { nativo } from '../../data/banco';
import { mostrarNaPasta } from '../../data/ponte';
import { useInterface } from '../comum/servicos';
import { SecaoConfiguracao } from './SecaoConfiguracao';

export function SecaoDiagnostico() {
  const { tentar } = useInterface();
  const [arquivo, setArquivo] = useState('');

  useEffect(() => {
    void nativo.arquivoLog().then(setArquivo);
  }, []);

  return (
    <SecaoConfiguracao
      icone={Stethoscope}
      titulo="Diagnóstico"
      descricao="Se algo não funcionar como esperado, envie este arquivo para o suporte."
    >
      <p className="text-slate-600">
        Arquivo: <span className="selecionavel font-medium break-all">{arquivo || '…'}</span>
      </p>
      <button
        type="button"
        className="btn-secundario mt-3"
        disabled={arquivo === ''}
        onClick={() => void tentar(() => mostrarNaPasta(arquivo))}
      >
        <FolderOpen size={16} /> Mostrar o arquivo
      </button>
    </SecaoConfiguracao>
  );
}
