import { arredondar, formatarData, formatarMoeda } from '../data/formatos';

/** An overdue installment as the reminder lists it. */
export interface ParcelaCobrada {
  venda_id: number;
  numero: number;
  /** How many installments its sale has. */
  total: number;
  data_vencimento: string;
  falta: number;
}

export interface PedidoCobranca {
  cliente: string;
  empresa: string;
  parcelas: readonly ParcelaCobrada[];
  /** The "copia e cola" code for the total, when the shop takes Pix. */
  pix: string | null;
}

export function totalCobrado(parcelas: readonly ParcelaCobrada[]): number {
  return arredondar(parcelas.reduce((soma, parcela) => soma + parcela.falta, 0));
}

/** The polite WhatsApp reminder of what a client has overdue, oldest first. */
export function mensagemCobranca(pedido: PedidoCobranca): string {
  const nome = pedido.cliente.trim().split(/\s+/)[0];
  const ordenadas = [...pedido.parcelas].sort(
    (a, b) => a.data_vencimento.localeCompare(b.data_vencimento) || a.venda_id - b.venda_id || a.numero - b.numero,
  );
  const abertura =
    ordenadas.length === 1
      ? 'Passando para lembrar que há uma parcela em atraso:'
      : `Passando para lembrar que há ${ordenadas.length} parcelas em atraso:`;
  const linhas = ordenadas.map(
    (p) =>
      `• Venda nº ${p.venda_id}, parcela ${p.numero}/${p.total}, vencida em ${formatarData(p.data_vencimento)}: ${formatarMoeda(p.falta)}`,
  );
  const pix = pedido.pix ? ['', 'Para pagar com Pix, copie e cole o código abaixo no app do seu banco:', pedido.pix] : [];
  return [
    nome ? `Olá ${nome}, tudo bem?` : 'Olá, tudo bem?',
    abertura,
    ...linhas,
    `Total em atraso: ${formatarMoeda(totalCobrado(ordenadas))}`,
    ...pix,
    '',
    'Se já pagou, por favor desconsidere esta mensagem. Obrigado!',
    `— ${pedido.empresa}`,
  ].join('\n');
}
