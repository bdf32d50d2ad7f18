import { useState, type FormEvent } from 'react';
import { KeyRound, Lock, Trash2 } from 'lucide-react';
import { Campo } from '../comum/Campo';
import { useInterface } from '../comum/servicos';
import { DialogoCodigoRecuperacao } from './DialogoCodigoRecuperacao';
import { SecaoConfiguracao } from './SecaoConfiguracao';
import { definirSenha, novoCodigoRecuperacao, removerSenha } from '../../settings/senha';

interface Props {
  /** The stored password digest; empty when there is none. */
  senhaHash: string;
  /** Reads the settings again, so the section follows what was stored. */
  reler: () => void;
}

export function SecaoSenha({ senhaHash, reler }: Props) {
  const servicos = useInterface();
  const { confirmar, tentar } = servicos;
  const [nova, setNova] = useState('');
  const [repetir, setRepetir] = useState('');
  // Exists in the clear only while this dialog shows it.
  const [codigo, setCodigo] = useState<string | null>(null);

  async function definir(evento: FormEvent) {
    evento.preventDefault();
    const gerado = await definirSenha(nova, repetir, servicos);
    if (gerado !== undefined) {
      setNova('');
      setRepetir('');
      setCodigo(gerado);
    }
    reler();
  }

  async function gerarNovoCodigo() {
    const sim = await confirmar({
      titulo: 'Novo código de recuperação',
      texto: 'Um novo código será gerado e o anterior deixará de funcionar.',
      acao: 'Gerar novo código',
    });
    if (!sim) return;
    await tentar(async () => setCodigo(await novoCodigoRecuperacao()));
  }

  async function remover() {
    const sim = await confirmar({
      titulo: 'Remover senha',
      texto: 'O Quintabel passará a abrir sem pedir senha.',
      acao: 'Remover',
    });
    if (!sim) return;
    await tentar(removerSenha, 'Senha removida.');
    reler();
  }

  return (
    <SecaoConfiguracao icone={Lock} titulo="Senha de acesso" descricao="Opcional. Útil quando o computador é compartilhado.">
      {senhaHash ? (
        <div className="flex flex-wrap items-center gap-3">
          <span className="text-slate-600">Uma senha é pedida ao abrir o Quintabel.</span>
          <button type="button" className="btn-secundario" onClick={() => void gerarNovoCodigo()}>
            <KeyRound size={16} /> Novo código de recuperação
          </button>
          <button type="button" className="btn-perigo" onClick={() => void remover()}>
            <Trash2 size={16} /> Remover senha
          </button>
        </div>
      ) : (
        <form className="flex items-end gap-3" onSubmit={(evento) => void definir(evento)}>
          <Campo rotulo="Nova senha" className="flex-1">
            <input
              type="password"
              className="campo"
              autoComplete="new-password"
              value={nova}
              onChange={(evento) => setNova(evento.target.value)}
            />
          </Campo>
          <Campo rotulo="Repita a senha" className="flex-1">
            <input
              type="password"
              className="campo"
              autoComplete="new-password"
              value={repetir}
              onChange={(evento) => setRepetir(evento.target.value)}
            />
          </Campo>
          <button type="submit" className="btn-secundario">
            Definir senha
          </button>
        </form>
      )}
      <p className="mt-3 text-xs text-slate-500">
        Esqueceu a senha? Na tela de senha, clique em “Esqueci minha senha” e use o código de recuperação.
      </p>
      {codigo !== null && <DialogoCodigoRecuperacao codigo={codigo} aoFechar={() => setCodigo(null)} />}
    </SecaoConfiguracao>
  );
}
