import type { Empresa } from '../data/tipos';

export const EMPRESA_VAZIA: Empresa = {
  nome: '',
  cpf_cnpj: '',
  rua: '',
  numero: '',
  bairro: '',
  cidade: '',
  estado: '',
  cep: '',
  telefone: '',
  email: '',
  logo: '',
  rodape: '',
};
