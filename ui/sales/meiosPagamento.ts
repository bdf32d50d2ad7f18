/** The payment means offered by the sale form and the receiving dialogs; each is stored as its text. */
export const MEIOS_PAGAMENTO = [
  'Dinheiro',
  'Pix',
  'Cartão de crédito',
  'Cartão de débito',
  'Boleto',
  'Transferência',
  'Outro',
] as const;
