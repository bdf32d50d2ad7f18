import { enderecoEmLinha } from '../../data/formatos';
import type { CamposCliente } from '../../cadastros/clientes';

interface Props {
  cliente: CamposCliente;
  /** Width class of the address, which is cut with an ellipsis beyond it. */
  larguraEndereco: string;
}

/** A client's name, contact and address cells, as the clients table shows them. */
export function CelulasCliente({ cliente, larguraEndereco }: Props) {
  const endereco = enderecoEmLinha(cliente);
  return (
    <>
      <td>
        <div className="font-medium text-slate-900">{cliente.nome}</div>
        {cliente.cpf_cnpj !== '' && <div className="text-xs text-slate-500">{cliente.cpf_cnpj}</div>}
      </td>
      <td>
        <div className="text-slate-600">{cliente.whatsapp || cliente.telefone || '—'}</div>
        {cliente.email !== '' && <div className="text-xs text-slate-500">{cliente.email}</div>}
      </td>
      <td>
        <div className={`${larguraEndereco} truncate text-slate-600`} title={endereco || undefined}>
          {endereco || '—'}
        </div>
      </td>
    </>
  );
}

/** The headers of the three cells above. */
export function CabecalhosCliente() {
  return (
    <>
      <th>Nome</th>
      <th>Contato</th>
      <th>Endereço</th>
    </>
  );
}
