import type { Cliente, Empresa } from '../data/tipos';

export function empresaDeTeste(mudancas: Partial<Empresa> = {}): Empresa {
  return {
    nome: 'Padaria São João',
    cpf_cnpj: '12.345.678/0001-90',
    rua: 'Rua das Flores',
    numero: '120',
    bairro: 'Centro',
    cidade: 'São Paulo',
    estado: 'SP',
    cep: '01000-000',
    telefone: '(11) 3456-7890',
    email: 'contato@padaria.com.br',
    logo: '',
    rodape: 'Obrigado pela preferência!',
    ...mudancas,
  };
}

export function clienteDeTeste(mudancas: Partial<Cliente> = {}): Cliente {
  return {
    id: 1,
    nome: 'Oficina Três Irmãos',
    cpf_cnpj: '',
    rua: '',
    numero: '',
    bairro: '',
    cidade: '',
    estado: '',
    telefone: '',
    whatsapp: '',
    email: '',
    observacao: '',
    criado_em: '2024-01-01 10:00:00',
    ...mudancas,
  };
}

/** An address of about 130 mm at 8.5 pt: one line in the party block, two in the header's 115 mm. */
export const ENDERECO_LONGO = {
  rua: 'Avenida Engenheiro Luís Carlos Berrini',
  numero: '1748',
  bairro: 'Cidade Monções',
  cidade: 'São Paulo',
  estado: 'SP',
  cep: '04571-000',
} as const;
