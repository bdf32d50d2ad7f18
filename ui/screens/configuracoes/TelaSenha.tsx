import { useRef, useState, type FormEvent } from 'react';
import { Lock } from 'lucide-react';
import { PainelMarca } from './PainelMarca';
import { conferirSenha, renovarSenhaAntiga } from '../../settings/senha';
import { TelaRecuperacao } from './TelaRecuperacao';

interface Props {
  /** The stored password digest. */
  hash: string;
  aoEntrar: () => void;
}

export function TelaSenha({ hash, aoEntrar }: Props) {
  const [senha, setSenha] = useState('');
  const [errada, setErrada] = useState(false);
  const [conferindo, setConferindo] = useState(false);
  const [recuperando, setRecuperando] = useState(false);
  const entrada = useRef<HTMLInputElement>(null);

  if (recuperando) return <TelaRecuperacao aoVoltar={() => setRecuperando(false)} aoRecuperar={aoEntrar} />;

  async function enviar(evento: FormEvent) {
    evento.preventDefault();
    setConferindo(true);
    const certa = await conferirSenha(senha, hash).finally(() => setConferindo(false));
    if (!certa) {
      setErrada(true);
      setSenha('');
      entrada.current?.focus();
      return;
    }
    aoEntrar();
    await renovarSenhaAntiga(senha, hash);
  }

  return (
    <PainelMarca largura={384}>
      <form className="flex flex-col gap-4" onSubmit={enviar}>
        <div>
          <Lock size={24} className="text-marca-600" />
          <h1 className="mt-2 text-lg font-semibold text-slate-900">Digite sua senha</h1>
        </div>
        <input
          ref={entrada}
          type="password"
          aria-label="Senha"
          className="campo"
          autoFocus
          value={senha}
          onChange={(evento) => {
            setSenha(evento.target.value);
            setErrada(false);
          }}
        />
        {errada && <p className="text-red-600">Senha incorreta.</p>}
        <button type="submit" className="btn-primario w-full" disabled={conferindo}>
          Entrar
        </button>
        <button
          type="button"
          className="w-full text-center text-xs font-medium text-marca-600 hover:underline"
          onClick={() => setRecuperando(true)}
        >
          Esqueci minha senha
        </button>
      </form>
    </PainelMarca>
  );
}
