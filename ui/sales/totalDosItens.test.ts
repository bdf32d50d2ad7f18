import { describe, expect, it } from 'vitest';
import { totalDosItens } from './totalDosItens';

describe('totalDosItens', () => {
  it('adds the subtotals and rounds the sum to cents', () => {
    const item = (subtotal: number) => ({ quantidade: 1, descricao: 'x', valor_unitario: subtotal, subtotal });
    expect(totalDosItens([item(0.1), item(0.2)])).toBe(0.3);
    expect(totalDosItens([])).toBe(0);
  });
});
