// Rows as the SQL bridge delivers them: column names exactly as in the
// database, joins adding aliases such as `cliente` and `pago`.

export type Valor = string | number | null;

export type Linha = Record<string, Valor>;

/** The one company row (id 1), printed on every document. */
export interface Empresa {
  nome: string;
  cpf_cnpj: string;
  rua: string;
  numero: string;
  bairro: string;
  cidade: string;
  estado: string;
  cep: string;
  telefone: string;
  email: string;
  /** PNG as a data URL, empty when there is none. */
  logo: string;
  rodape: string;
}

/** One line of a sale, quote or expense, as written. */
export interface Item {
  quantidade: number;
  descricao: string;
  valor_unitario: number;
  subtotal: number;
}

export type TabelaItens = 'itens_venda' | 'itens_orcamento' | 'itens_despesa';

/** An item row read back: it carries its id and the owner column of its table. */
export interface ItemGravado extends Item {
  id: number;
  venda_id?: number;
  orcamento_id?: number;
  despesa_id?: number;
}

/** Only these two are stored; overdue and partly paid are derived. */
export type StatusParcela = 'pendente' | 'pago';

export interface EntradaPlano {
  numero: number;
  valor: number;
  data_vencimento: string;
  data_pagamento: string | null;
  status: StatusParcela;
}

/** A row of the view parcelas_saldo: the installment plus what was credited to it. */
export interface Parcela extends EntradaPlano {
  id: number;
  venda_id: number;
  pago: number;
}

export type FormaPagamento = 'avista' | 'parcelado';

export interface Venda {
  id: number;
  cliente_id: number;
  data_venda: string;
  total: number;
  forma_pagamento: FormaPagamento;
  meio_pagamento: string;
  observacao: string;
  orcamento_id: number | null;
  criado_em: string;
  /** The client's name. */
  cliente: string;
}

export interface Orcamento {
  id: number;
  cliente_id: number;
  data_orcamento: string;
  validade_dias: number;
  total: number;
  observacao: string;
  venda_id: number | null;
  criado_em: string;
  /** The client's name. */
  cliente: string;
}

export interface Cliente {
  id: number;
  nome: string;
  cpf_cnpj: string;
  rua: string;
  numero: string;
  bairro: string;
  cidade: string;
  estado: string;
  telefone: string;
  whatsapp: string;
  email: string;
  observacao: string;
  criado_em: string;
}

export interface Despesa {
  id: number;
  fornecedor: string;
  data: string;
  total: number;
  observacao: string;
  criado_em: string;
}

export interface Recebimento {
  id: number;
  cliente_id: number;
  data: string;
  valor: number;
  meio: string;
  observacao: string;
  criado_em: string;
}

/** A row of recebimento_parcelas: part of a receipt credited to one installment. */
export interface Alocacao {
  id: number;
  recebimento_id: number;
  parcela_id: number;
  valor: number;
}
