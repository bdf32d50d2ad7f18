import { somarMeses } from '../data/formatos';
import type { FormaPagamento, Item, ItemGravado, Orcamento, Parcela, Venda } from '../data/tipos';
import { impedimentoDaVenda, planoDaVenda, type PedidoVenda } from './salvarVenda';
import { totalDosItens } from './totalDosItens';
import { AVISO_PARCELAS, lerQuantidadeParcelas, lerTermos, linhasDoResumo, totalMudou, type LinhaResumo } from './termosVenda';

/** What the sale form holds while the user types. */
export interface EstadoFormulario {
  /** 0 while no client is chosen. */
  clienteId: number;
  dataVenda: string;
  itens: Item[];
  forma: FormaPagamento;
  meio: string;
  entrada: number;
  /** The installment count as typed; only a whole number from 1 to 120 may be saved. */
  parcelas: string;
  primeiroVencimento: string;
  observacao: string;
  /** Editing only: the stored total and what a recalculation would undo. */
  gravado?: { total: number; valorDesfeito: number };
  /** Editing only: replace the plan on saving. */
  recalcular: boolean;
}

export type MudancaFormulario = Partial<Omit<EstadoFormulario, 'gravado'>>;

/** Changing any of these makes the stored plan wrong, so the form offers to replace it. */
const CAMPOS_DO_PLANO = ['forma', 'entrada', 'parcelas', 'primeiroVencimento'] as const;

export function formularioVazio(dia: string): EstadoFormulario {
  return {
    clienteId: 0,
    dataVenda: dia,
    itens: [],
    forma: 'avista',
    meio: 'Pix',
    entrada: 0,
    parcelas: '2',
    primeiroVencimento: somarMeses(dia, 1),
    observacao: '',
    recalcular: true,
  };
}

function soItem(item: Item): Item {
  return {
    quantidade: item.quantidade,
    descricao: item.descricao,
    valor_unitario: item.valor_unitario,
    subtotal: item.subtotal,
  };
}

/**
 * Applies a change the user made. While a stored sale is edited, changing its payment terms
 * ticks "recalculate", and so does a new items' total that no longer matches the stored one;
 * the user's own ticking or unticking always stands.
 */
export function mudarFormulario(estado: EstadoFormulario, mudanca: MudancaFormulario): EstadoFormulario {
  const novo = { ...estado, ...mudanca };
  if (!estado.gravado || mudanca.recalcular !== undefined) return novo;
  const termos = CAMPOS_DO_PLANO.some((campo) => mudanca[campo] !== undefined && mudanca[campo] !== estado[campo]);
  const total = totalDosItens(novo.itens);
  const totalNovo = total !== totalDosItens(estado.itens) && totalMudou(total, estado.gravado.total);
  return termos || totalNovo ? { ...novo, recalcular: true } : novo;
}

/** The form filled from a stored sale. */
export function formularioDaVenda(
  vazio: EstadoFormulario,
  venda: Venda,
  itens: readonly ItemGravado[],
  parcelas: readonly Parcela[],
): EstadoFormulario {
  const termos = lerTermos(venda, parcelas);
  const lidos = itens.map(soItem);
  return {
    ...vazio,
    clienteId: venda.cliente_id,
    dataVenda: venda.data_venda,
    itens: lidos,
    forma: venda.forma_pagamento,
    meio: venda.meio_pagamento,
    observacao: venda.observacao,
    entrada: termos.entrada,
    parcelas: String(termos.parcelas),
    primeiroVencimento: termos.primeiroVencimento ?? vazio.primeiroVencimento,
    gravado: { total: venda.total, valorDesfeito: termos.valorDesfeito },
    // Left unticked unless the stored total no longer matches the items.
    recalcular: totalMudou(totalDosItens(lidos), venda.total),
  };
}

/** A new sale taking the client, items and note of a quote; date and terms stay as they were. */
export function formularioDoOrcamento(
  vazio: EstadoFormulario,
  orcamento: Orcamento,
  itens: readonly ItemGravado[],
): EstadoFormulario {
  return { ...vazio, clienteId: orcamento.cliente_id, itens: itens.map(soItem), observacao: orcamento.observacao };
}

/** The installment count when it may be saved. */
export function parcelasValidas(estado: Pick<EstadoFormulario, 'forma' | 'parcelas'>): boolean {
  return estado.forma === 'avista' || lerQuantidadeParcelas(estado.parcelas) !== undefined;
}

export function pedidoDoFormulario(
  estado: EstadoFormulario,
  origem: { id?: number; orcamentoId?: number },
): PedidoVenda {
  return {
    id: origem.id,
    orcamentoId: origem.id === undefined ? origem.orcamentoId : undefined,
    clienteId: estado.clienteId,
    dataVenda: estado.dataVenda,
    itens: estado.itens,
    forma: estado.forma,
    meio: estado.meio,
    observacao: estado.observacao,
    entrada: estado.entrada,
    parcelas: lerQuantidadeParcelas(estado.parcelas) ?? 1,
    primeiroVencimento: estado.primeiroVencimento,
    recalcular: estado.recalcular,
  };
}

/**
 * What keeps the form from being saved, as the notice shows it; none when it may be saved.
 * A count such as "2.0" or "1e1" passes the number field but is not a whole count.
 */
export function impedimentoDoFormulario(estado: EstadoFormulario, pedido: PedidoVenda): string | undefined {
  return impedimentoDaVenda(pedido) ?? (parcelasValidas(estado) ? undefined : AVISO_PARCELAS);
}

/** The plan preview; empty while a count or a date it needs is missing, rather than made up. */
export function resumoDoFormulario(estado: EstadoFormulario, pedido: PedidoVenda): LinhaResumo[] {
  const semData = estado.dataVenda === '' || (estado.forma === 'parcelado' && estado.primeiroVencimento === '');
  if (semData || !parcelasValidas(estado)) return [];
  return linhasDoResumo(planoDaVenda(pedido), estado.forma);
}
