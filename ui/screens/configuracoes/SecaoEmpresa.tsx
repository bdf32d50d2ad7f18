import { useEffect, useState, type FormEvent } from 'react';
import { Building2, Save } from 'lucide-react';
import { lerEmpresa, salvarEmpresa } from '../../data/banco';
import { LIMITE_RODAPE, LINHAS_RODAPE, rodapeCabe } from '../../documents/kit';
import { Campo } from '../comum/Campo';
import { useInterface } from '../comum/servicos';
import { EMPRESA_VAZIA } from '../../settings/empresaVazia';
import { EscolhaLogo } from './EscolhaLogo';
import { FormularioEmpresa } from './FormularioEmpresa';
import { FormularioPix } from './FormularioPix';
import { SecaoConfiguracao } from './SecaoConfiguracao';

export function SecaoEmpresa() {
  const { avisar, tentar } = useInterface();
  const [empresa, setEmpresa] = useState(EMPRESA_VAZIA);

  useEffect(() => {
    // Without a stored record (only a database emptied by hand) the form stays empty and saving creates it.
    void lerEmpresa().then((lida) => {
      if (lida) setEmpresa(lida);
    });
  }, []);

  async function salvar(evento: FormEvent) {
    evento.preventDefault();
    if (empresa.nome.trim() === '') {
      avisar('Informe o nome da empresa.', 'erro');
      return;
    }
    // Also a longer text kept from before the limit, or one of unusually wide letters.
    if (!(await rodapeCabe(empresa.rodape))) {
      avisar(`O rodapé dos documentos não cabe em ${LINHAS_RODAPE} linhas. Encurte o texto.`, 'erro');
      return;
    }
    await tentar(() => salvarEmpresa(empresa), 'Dados da empresa salvos.');
  }

  return (
    <SecaoConfiguracao
      icone={Building2}
      titulo="Dados da empresa"
      descricao="Usados no cabeçalho de recibos, orçamentos e despesas. Podem ser alterados quando quiser."
    >
      <form className="flex flex-col gap-4" onSubmit={(evento) => void salvar(evento)}>
        <FormularioEmpresa e={empresa} set={setEmpresa} />
        <div className="grid grid-cols-6 gap-3">
          <EscolhaLogo logo={empresa.logo} aoMudar={(logo) => setEmpresa((atual) => ({ ...atual, logo }))} />
          <Campo
            rotulo="Rodapé dos documentos"
            dica={`Ex.: Garantia de 90 dias · Pix: sua-chave. Até ${LIMITE_RODAPE} caracteres, em no máximo ${LINHAS_RODAPE} linhas nos documentos.`}
            className="col-span-4"
          >
            <input
              type="text"
              className="campo"
              maxLength={LIMITE_RODAPE}
              value={empresa.rodape}
              onChange={(evento) => setEmpresa({ ...empresa, rodape: evento.target.value })}
            />
          </Campo>
        </div>
        <div>
          <button type="submit" className="btn-primario">
            <Save size={16} /> Salvar dados
          </button>
        </div>
      </form>
      <FormularioPix empresa={empresa} />
    </SecaoConfiguracao>
  );
}
