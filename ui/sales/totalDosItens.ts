import { arredondar } from '../data/formatos';
import type { Item } from '../data/tipos';

/** What a sale, quote or expense stores as its total: the rounded sum of the rounded subtotals. */
export function totalDosItens(itens: readonly Item[]): number {
  return arredondar(itens.reduce((soma, item) => soma + item.subtotal, 0));
}
