// What the receiving dialogs derive from the amount typed, recomputed on every
// change. The client payment's preview is the very allocation that
// `receberDoCliente` records, so what the user sees is what is stored.

import { arredondar, AVISO_VALOR_INVALIDO, formatarMoeda } from '../data/formatos';
import { EPSILON } from './parcelas';
import { distribuir, type ParcelaAberta } from './recebimentos';

export interface RecebimentoDeParcela {
  /** What the installment still owes. */
  falta: number;
  /** The amount goes beyond what is owed: the red line, and nothing can be confirmed. */
  acimaDoDevido: boolean;
  /** What will still be owed after a partial payment; none when the amount settles it or cannot be taken. */
  restante?: number;
  podeConfirmar: boolean;
  /** Why confirming is refused with a notice rather than a disabled button: the text typed is no amount. */
  recusa?: string;
}

/** `textoValido` false: what was typed is not an amount, so `valor` is only a reading of it. */
export function calcularRecebimentoDeParcela(
  parcela: { valor: number; pago: number },
  valor: number,
  textoValido = true,
): RecebimentoDeParcela {
  const falta = arredondar(parcela.valor - parcela.pago);
  if (!textoValido) return { falta, acimaDoDevido: false, podeConfirmar: false, recusa: AVISO_VALOR_INVALIDO };
  const acimaDoDevido = valor > falta + EPSILON;
  const parcial = !acimaDoDevido && valor > 0 && valor < falta - EPSILON;
  return {
    falta,
    acimaDoDevido,
    restante: parcial ? arredondar(falta - valor) : undefined,
    podeConfirmar: !acimaDoDevido && valor > 0,
  };
}

export interface RecebimentoDeCliente {
  saldo: number;
  /** The part of the balance due before today. */
  vencido: number;
  /** The part of the amount each installment gets, by installment id. */
  partes: Map<number, number>;
  erro?: string;
  /** The balance once this amount is recorded; none while nothing valid is typed. */
  saldoApos?: number;
  podeConfirmar: boolean;
  /** Why confirming is refused with a notice rather than a disabled button: the text typed is no amount. */
  recusa?: string;
}

/** `textoValido` false: what was typed is not an amount, so nothing is previewed from it. */
export function calcularRecebimentoDeCliente(
  abertas: readonly ParcelaAberta[],
  valor: number,
  hoje: string,
  textoValido = true,
): RecebimentoDeCliente {
  const falta = (p: ParcelaAberta) => p.valor - p.pago;
  const saldo = arredondar(abertas.reduce((soma, p) => soma + falta(p), 0));
  const vencido = arredondar(abertas.filter((p) => p.data_vencimento < hoje).reduce((soma, p) => soma + falta(p), 0));
  if (!textoValido) return { saldo, vencido, partes: new Map(), podeConfirmar: false, recusa: AVISO_VALOR_INVALIDO };
  // Capped at the balance, as the record caps an amount within half a cent above it.
  const previa = distribuir(Math.min(valor, saldo), abertas);
  const erro =
    valor > saldo + EPSILON ? `O valor é maior que o saldo devedor (${formatarMoeda(saldo)}).` : undefined;
  const valido = erro === undefined && valor > 0;
  return {
    saldo,
    vencido,
    partes: new Map(previa.map((a) => [a.parcelaId, a.valor])),
    erro,
    // Rounded so half a cent typed above the balance never reads as a negative zero.
    saldoApos: valido ? arredondar(saldo - valor) : undefined,
    podeConfirmar: valido,
  };
}
