export type Pagina =
  | 'painel'
  | 'clientes'
  | 'vendas'
  | 'venda-form'
  | 'venda'
  | 'orcamentos'
  | 'orcamento-form'
  | 'despesas'
  | 'despesa-form'
  | 'faturamento'
  | 'parcelas'
  | 'configuracoes';

/** Where the frame is. Each navigation replaces it whole; nothing carries over. */
export interface Rota {
  pagina: Pagina;
  /** The sale, quote or expense shown or edited. */
  id?: number;
  /** Lists only this client's sales. */
  clienteId?: number;
  /** Starts a new sale from this quote. */
  orcamentoId?: number;
  /** Opens the clients page with the new client's dialog. */
  novoCliente?: boolean;
  /** Opens the sale page offering its payment booklet: the sale was just saved in installments. */
  oferecerCarne?: boolean;
}

/** What the frame hands every screen. */
export interface PropsTela {
  rota: Rota;
}
