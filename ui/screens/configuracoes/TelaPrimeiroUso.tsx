import { useState, type FormEvent } from 'react';
import { Building2 } from 'lucide-react';
import { salvarEmpresa } from '../../data/banco';
import { useInterface } from '../comum/servicos';
import { EMPRESA_VAZIA } from '../../settings/empresaVazia';
import { FormularioEmpresa } from './FormularioEmpresa';
import { PainelMarca } from './PainelMarca';

export function TelaPrimeiroUso({ aoConcluir }: { aoConcluir: () => void }) {
  const { avisar } = useInterface();
  const [empresa, setEmpresa] = useState(EMPRESA_VAZIA);
  const [erro, setErro] = useState('');
  const [salvando, setSalvando] = useState(false);

  async function enviar(evento: FormEvent) {
    evento.preventDefault();
    setErro('');
    if (empresa.nome.trim() === '') {
      setErro('Informe o nome da empresa.');
      return;
    }
    setSalvando(true);
    try {
      await salvarEmpresa({ ...empresa, nome: empresa.nome.trim(), email: empresa.email.trim() });
      avisar('Bem-vindo!');
      aoConcluir();
    } catch (falha) {
      setErro(String(falha));
    } finally {
      setSalvando(false);
    }
  }

  return (
    <PainelMarca largura={768}>
      <h1 className="text-xl font-semibold text-slate-900">Vamos configurar sua empresa</h1>
      <p className="mt-1 text-slate-600">
        Preencha uma única vez. Os dados de impressão podem ser alterados depois em Configurações.
      </p>
      <form className="mt-6 flex flex-col gap-6" onSubmit={enviar}>
        <section>
          <h2 className="titulo-secao mb-3 flex items-center gap-1.5">
            <Building2 size={14} />
            Dados da empresa
          </h2>
          <FormularioEmpresa e={empresa} set={setEmpresa} />
        </section>
        {erro !== '' && <div className="rounded-md bg-red-50 px-3 py-2 text-red-700">{erro}</div>}
        <div className="flex justify-end">
          <button type="submit" className="btn-primario px-6" disabled={salvando}>
            Começar a usar
          </button>
        </div>
      </form>
    </PainelMarca>
  );
}
