import type { InputHTMLAttributes } from 'react';
import { mascaraCep, mascaraCpfCnpj, mascaraTelefone } from '../../data/formatos';
import type { Empresa } from '../../data/tipos';
import { Campo } from '../comum/Campo';

interface DefinicaoCampo {
  chave: Exclude<keyof Empresa, 'logo' | 'rodape'>;
  rotulo: string;
  /** Grid placement; written out whole so the style sheet finds the class. */
  colunas: string;
  dica?: string;
  transformar?: (texto: string) => string;
  entrada?: InputHTMLAttributes<HTMLInputElement>;
}

const CAMPOS: DefinicaoCampo[] = [
  {
    chave: 'nome',
    rotulo: 'Nome da empresa *',
    colunas: 'col-span-4',
    dica: 'Aparece em recibos e orçamentos.',
    entrada: { required: true, autoFocus: true },
  },
  { chave: 'cpf_cnpj', rotulo: 'CPF / CNPJ', colunas: 'col-span-2', transformar: mascaraCpfCnpj },
  { chave: 'rua', rotulo: 'Rua', colunas: 'col-span-4' },
  { chave: 'numero', rotulo: 'Número', colunas: 'col-span-2' },
  { chave: 'bairro', rotulo: 'Bairro', colunas: 'col-span-2' },
  { chave: 'cidade', rotulo: 'Cidade', colunas: 'col-span-2' },
  {
    chave: 'estado',
    rotulo: 'UF',
    colunas: 'col-span-1',
    transformar: (texto) => texto.toUpperCase().slice(0, 2),
    entrada: { maxLength: 2, className: 'campo uppercase' },
  },
  { chave: 'cep', rotulo: 'CEP', colunas: 'col-span-1', transformar: mascaraCep },
  { chave: 'telefone', rotulo: 'Telefone / WhatsApp', colunas: 'col-span-3', transformar: mascaraTelefone },
  { chave: 'email', rotulo: 'E-mail (impresso nos documentos)', colunas: 'col-span-3', entrada: { type: 'email' } },
];

interface Props {
  e: Empresa;
  set: (empresa: Empresa) => void;
}

export function FormularioEmpresa({ e, set }: Props) {
  return (
    <div className="grid grid-cols-6 gap-3">
      {CAMPOS.map(({ chave, rotulo, colunas, dica, transformar, entrada }) => (
        <Campo key={chave} rotulo={rotulo} dica={dica} className={colunas}>
          <input
            type="text"
            className="campo"
            {...entrada}
            value={e[chave]}
            onChange={(evento) => {
              const texto = evento.target.value;
              set({ ...e, [chave]: transformar ? transformar(texto) : texto });
            }}
          />
        </Campo>
      ))}
    </div>
  );
}
