import { useCallback, useEffect, useState } from 'react';
import { UserPlus } from 'lucide-react';
import { relatarNaoTratado } from './relatarNaoTratado';
import { useInterface } from './servicos';
import { opcoesDeCliente, type OpcaoCliente } from '../../cadastros/clientes';
import { DialogoCliente } from './DialogoCliente';

interface Props {
  /** The chosen client's id; none or 0 when no client is chosen. */
  valor?: number | null;
  /** Receives the chosen id; 0 when "Selecione o cliente…" is chosen again. */
  aoMudar: (id: number) => void;
}

/** The client of a sale or quote, with a shortcut to register a new one. */
export function SeletorCliente({ valor, aoMudar }: Props) {
  const { avisar } = useInterface();
  const [clientes, setClientes] = useState<OpcaoCliente[]>([]);
  const [novo, setNovo] = useState(false);

  const carregar = useCallback(async () => {
    try {
      setClientes(await opcoesDeCliente());
    } catch (erro) {
      relatarNaoTratado(erro, avisar);
    }
  }, [avisar]);

  useEffect(() => {
    void carregar();
  }, [carregar]);

  return (
    <div className="flex items-center gap-2">
      <select
        required
        aria-label="Cliente"
        className="campo"
        value={valor ? String(valor) : ''}
        onChange={(evento) => aoMudar(Number(evento.target.value))}
      >
        <option value="">Selecione o cliente…</option>
        {clientes.map((cliente) => (
          <option key={cliente.id} value={cliente.id}>
            {cliente.nome}
          </option>
        ))}
      </select>
      <button type="button" className="btn-secundario" title="Cadastrar novo cliente" onClick={() => setNovo(true)}>
        <UserPlus size={16} /> Novo
      </button>
      {novo && (
        <DialogoCliente
          aoFechar={() => setNovo(false)}
          aoSalvar={async (id) => {
            setNovo(false);
            await carregar();
            aoMudar(id);
          }}
        />
      )}
    </div>
  );
}
