import { transacao, type Executor } from '../data/banco';
import { arredondar, formatarData, formatarMoeda } from '../data/formatos';
import type { Parcela, Venda } from '../data/tipos';
import { EPSILON } from './parcelas';
import { sincronizarParcelas, type RecebimentoDaVenda } from './recebimentos';

/** The installments and the sale's total disagree when they are more than this apart. */
const TOLERANCIA_SOMA = 0.009;

/** "À vista · Pix" or "Parcelado em 4x · Pix", the means only when there is one. */
export function detalheDoTotal(venda: Pick<Venda, 'forma_pagamento' | 'meio_pagamento'>, quantas: number): string {
  const forma = venda.forma_pagamento === 'avista' ? 'À vista' : `Parcelado em ${quantas}x`;
  return venda.meio_pagamento ? `${forma} · ${venda.meio_pagamento}` : forma;
}

/** The warning shown when the installments no longer add up to the total; none when they do. */
export function avisoDeDiferenca(total: number, parcelas: readonly Pick<Parcela, 'valor'>[]): string | undefined {
  const soma = parcelas.reduce((acumulado, parcela) => acumulado + parcela.valor, 0);
  if (Math.abs(soma - total) <= TOLERANCIA_SOMA) return undefined;
  return `A soma das parcelas (${formatarMoeda(soma)}) é diferente do total da venda (${formatarMoeda(total)}). Ajuste os valores das parcelas ou edite a venda.`;
}

/** The small line under an installment: its due date, then when it was settled or what is still missing. */
export function detalheDaParcela(parcela: Pick<Parcela, 'status' | 'data_vencimento' | 'data_pagamento' | 'valor' | 'pago'>): {
  texto: string;
  falta?: string;
} {
  const vence = `Vence ${formatarData(parcela.data_vencimento)}`;
  if (parcela.status === 'pago' && parcela.data_pagamento) {
    return { texto: `${vence} · quitada ${formatarData(parcela.data_pagamento)}` };
  }
  if (parcela.pago > EPSILON) {
    return {
      texto: `${vence} · pago ${formatarMoeda(parcela.pago)} · `,
      falta: `falta ${formatarMoeda(arredondar(parcela.valor - parcela.pago))}`,
    };
  }
  return { texto: vence };
}

/** A receipt that also credited installments of other sales. */
export function recebimentoCompartilhado(recebimento: Pick<RecebimentoDaVenda, 'valor' | 'abatido'>): boolean {
  return recebimento.valor - recebimento.abatido > EPSILON;
}

/** The small line under a receipt of the sale page. */
export function detalheDoRecebimento(recebimento: RecebimentoDaVenda): string {
  const partes = [formatarData(recebimento.data)];
  if (recebimento.meio) partes.push(recebimento.meio);
  partes.push(`parcela ${recebimento.parcelas}`);
  if (recebimentoCompartilhado(recebimento)) partes.push(`de um pagamento de ${formatarMoeda(recebimento.valor)}`);
  if (recebimento.observacao) partes.push(recebimento.observacao);
  return partes.join(' · ');
}

/** The question asked before a receipt is undone; it always speaks of the whole receipt. */
export function perguntaDesfazer(recebimento: Pick<RecebimentoDaVenda, 'valor' | 'abatido' | 'data'>): string {
  if (recebimentoCompartilhado(recebimento)) {
    return `Este recebimento de ${formatarMoeda(recebimento.valor)} (${formatarData(recebimento.data)}) também abateu parcelas de outras vendas. Ele será desfeito por inteiro.`;
  }
  return `Desfazer o recebimento de ${formatarMoeda(recebimento.valor)} de ${formatarData(recebimento.data)}?`;
}

/** An installment's value may not fall below what was already paid on it. */
export function valorAbaixoDoPago(valor: number, pago: number): boolean {
  return valor < pago - EPSILON;
}

/**
 * Changes one installment's value and due date, and its status with them: settled when what was
 * paid now covers it, open again when it no longer does. The sale's total is left alone.
 */
export async function alterarParcela(
  parcela: Pick<Parcela, 'id' | 'pago'>,
  valor: number,
  vencimento: string,
  ex?: Executor,
): Promise<void> {
  if (valorAbaixoDoPago(valor, parcela.pago)) {
    throw new Error(`Já foram pagos ${formatarMoeda(parcela.pago)}; o valor não pode ser menor que isso.`);
  }
  await transacao(async (t) => {
    await t.executar('UPDATE parcelas SET valor = $1, data_vencimento = $2 WHERE id = $3', [valor, vencimento, parcela.id]);
    await sincronizarParcelas([parcela.id], t);
  }, ex);
}
