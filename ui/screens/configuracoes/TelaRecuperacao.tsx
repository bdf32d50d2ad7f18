import { useState, type FormEvent } from 'react';
import { KeyRound } from 'lucide-react';
import { Campo } from '../comum/Campo';
import { useInterface } from '../comum/servicos';
import { PainelMarca } from './PainelMarca';
import { recuperarAcesso } from '../../settings/senha';

interface Props {
  aoVoltar: () => void;
  aoRecuperar: () => void;
}

export function TelaRecuperacao({ aoVoltar, aoRecuperar }: Props) {
  const { avisar } = useInterface();
  const [codigo, setCodigo] = useState('');
  const [erro, setErro] = useState('');
  const [conferindo, setConferindo] = useState(false);

  async function enviar(evento: FormEvent) {
    evento.preventDefault();
    setErro('');
    setConferindo(true);
    try {
      if (!(await recuperarAcesso(codigo))) {
        setErro('Código de recuperação incorreto.');
        return;
      }
      avisar('Senha removida. Se quiser, defina uma nova em Configurações.');
      aoRecuperar();
    } catch (falha) {
      setErro(String(falha));
    } finally {
      setConferindo(false);
    }
  }

  return (
    <PainelMarca largura={448}>
      <form className="flex flex-col gap-4" onSubmit={enviar}>
        <div>
          <KeyRound size={24} className="text-marca-600" />
          <h1 className="mt-2 text-lg font-semibold text-slate-900">Recuperar acesso</h1>
          <p className="mt-1 text-slate-600">A senha será removida. Seus dados continuam intactos.</p>
        </div>
        <Campo rotulo="Código de recuperação" dica="Mostrado quando a senha foi criada (formato XXXX-XXXX-XXXX).">
          <input
            type="text"
            className="campo mono uppercase"
            required
            autoFocus
            placeholder="XXXX-XXXX-XXXX"
            value={codigo}
            onChange={(evento) => setCodigo(evento.target.value)}
          />
        </Campo>
        {erro !== '' && <div className="rounded-md bg-red-50 px-3 py-2 text-red-700">{erro}</div>}
        <div className="flex gap-2">
          <button type="button" className="btn-secundario" onClick={aoVoltar}>
            Voltar
          </button>
          <button type="submit" className="btn-primario flex-1" disabled={conferindo}>
            Remover senha e entrar
          </button>
        </div>
      </form>
    </PainelMarca>
  );
}
