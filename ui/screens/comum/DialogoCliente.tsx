import { useState, type InputHTMLAttributes } from 'react';
import { createPortal } from 'react-dom';
import { mascaraCpfCnpj, mascaraTelefone } from '../../data/formatos';
import { Campo } from './Campo';
import { Modal } from './Modal';
import { useInterface } from './servicos';
import { camposDe, CLIENTE_VAZIO, salvarCliente, type CamposCliente } from '../../cadastros/clientes';
import { BotaoSalvar } from './BotaoSalvar';

interface Props {
  /** The client to edit; none for a new one. */
  cliente?: CamposCliente & { id: number };
  /** Left without saving. */
  aoFechar: () => void;
  /** Saved; receives the client's id (the new one for a new client). */
  aoSalvar: (id: number) => void;
}

interface DefinicaoCampo {
  chave: Exclude<keyof CamposCliente, 'observacao'>;
  rotulo: string;
  /** Grid placement, written out whole so the style sheet finds the class. */
  colunas: string;
  transformar?: (texto: string) => string;
  entrada?: InputHTMLAttributes<HTMLInputElement>;
}

const CAMPOS: DefinicaoCampo[] = [
  { chave: 'nome', rotulo: 'Nome *', colunas: 'col-span-4', entrada: { required: true, autoFocus: true } },
  { chave: 'cpf_cnpj', rotulo: 'CPF / CNPJ', colunas: 'col-span-2', transformar: mascaraCpfCnpj },
  { chave: 'telefone', rotulo: 'Telefone', colunas: 'col-span-2', transformar: mascaraTelefone },
  { chave: 'whatsapp', rotulo: 'WhatsApp', colunas: 'col-span-2', transformar: mascaraTelefone },
  { chave: 'email', rotulo: 'E-mail', colunas: 'col-span-2', entrada: { type: 'email' } },
  { chave: 'rua', rotulo: 'Rua', colunas: 'col-span-4' },
  { chave: 'numero', rotulo: 'Número', colunas: 'col-span-2' },
  { chave: 'bairro', rotulo: 'Bairro', colunas: 'col-span-2' },
  { chave: 'cidade', rotulo: 'Cidade', colunas: 'col-span-3' },
  {
    chave: 'estado',
    rotulo: 'UF',
    colunas: 'col-span-1',
    transformar: (texto) => texto.toUpperCase().slice(0, 2),
    entrada: { maxLength: 2, className: 'campo uppercase' },
  },
];

/** Creates or edits a client. It never closes itself: its owner does, from either callback. */
export function DialogoCliente({ cliente, aoFechar, aoSalvar }: Props) {
  const { tentar } = useInterface();
  const [campos, setCampos] = useState<CamposCliente>(() => (cliente ? camposDe(cliente) : CLIENTE_VAZIO));

  const mudar = (chave: keyof CamposCliente, texto: string) => setCampos((atual) => ({ ...atual, [chave]: texto }));

  // A second click while the first save runs would store the new client twice.
  const [salvando, setSalvando] = useState(false);

  const salvar = async () => {
    let id = 0;
    setSalvando(true);
    const salvo = await tentar(
      async () => {
        id = await salvarCliente(campos, cliente?.id);
      },
      cliente ? 'Cliente atualizado.' : 'Cliente cadastrado.',
    );
    setSalvando(false);
    if (salvo) aoSalvar(id);
  };

  // Drawn at the end of the page rather than where the owner sits: the client
  // picker lives inside the sale and quote forms, and a form inside a form would
  // blur whose fields are checked and which one Enter submits.
  return createPortal(
    <Modal titulo={cliente ? 'Editar cliente' : 'Novo cliente'} aoFechar={aoFechar}>
      <form
        className="grid grid-cols-6 gap-3"
        onSubmit={(evento) => {
          evento.preventDefault();
          // React passes events up through the owner's tree even across the
          // portal; the owner's form must never see this submit.
          evento.stopPropagation();
          if (!salvando) void salvar();
        }}
      >
        {CAMPOS.map(({ chave, rotulo, colunas, transformar, entrada }) => (
          <Campo key={chave} rotulo={rotulo} className={colunas}>
            <input
              type="text"
              className="campo"
              {...entrada}
              value={campos[chave]}
              onChange={(evento) => mudar(chave, transformar ? transformar(evento.target.value) : evento.target.value)}
            />
          </Campo>
        ))}
        <Campo rotulo="Observação" className="col-span-6">
          <textarea
            rows={2}
            className="campo"
            value={campos.observacao}
            onChange={(evento) => mudar('observacao', evento.target.value)}
          />
        </Campo>
        <div className="col-span-6 mt-2 flex justify-end gap-2 border-t border-slate-200 pt-4">
          <button type="button" className="btn-secundario" onClick={aoFechar}>
            Cancelar
          </button>
          <BotaoSalvar salvando={salvando}>
            Salvar
          </BotaoSalvar>
        </div>
      </form>
    </Modal>,
    document.body,
  );
}
