import { describe, expect, it } from 'vitest';
import type { ParcelaRelatorio } from './contasAReceber';
import { faixaDaParcela, filtrarPorFaixa, totaisPorFaixa, type FaixaAtraso } from './faixasAtraso';

// Thirty days back from here cross a 28-day February and the turn of the year.
const HOJE = '2025-03-01';

let proximoId = 1;
function parcela(data_vencimento: string, valor: number, pago = 0, status: 'pendente' | 'pago' = 'pendente'): ParcelaRelatorio {
  const id = proximoId++;
  return {
    id,
    venda_id: id,
    numero: 1,
    total: 1,
    valor,
    pago,
    status,
    data_vencimento,
    data_pagamento: status === 'pago' ? HOJE : null,
    cliente: `Cliente ${id}`,
    cliente_id: id,
    meio_pagamento: '',
  };
}

describe('aging bands', () => {
  it.each<[string, string, FaixaAtraso]>([
    ['due in a month', '2025-04-01', 'a-vencer'],
    ['due tomorrow', '2025-03-02', 'a-vencer'],
    ['due today', '2025-03-01', 'a-vencer'],
    ['1 day overdue', '2025-02-28', 'ate-30'],
    ['30 days overdue', '2025-01-30', 'ate-30'],
    ['31 days overdue', '2025-01-29', 'ate-60'],
    ['60 days overdue', '2024-12-31', 'ate-60'],
    ['61 days overdue', '2024-12-30', 'ate-90'],
    ['90 days overdue', '2024-12-01', 'ate-90'],
    ['91 days overdue', '2024-11-30', 'mais-de-90'],
    ['two years overdue', '2023-03-01', 'mais-de-90'],
  ])('%s (%s) is in %s', (_caso, vencimento, faixa) => {
    expect(faixaDaParcela(parcela(vencimento, 100), HOJE)).toBe(faixa);
    expect(faixaDaParcela(parcela(vencimento, 100, 40), HOJE)).toBe(faixa);
  });

  it.each([
    ['stored as paid', parcela('2024-11-01', 100, 100, 'pago')],
    ['paid in full by its receipts while still open', parcela('2024-11-01', 100, 100)],
    ['of no value', parcela('2024-11-01', 0)],
  ])('an installment %s is in no band', (_caso, p) => {
    expect(faixaDaParcela(p, HOJE)).toBeUndefined();
  });

  it('adds up what is still missing per band, in the order shown, over the installments given', () => {
    const parcelas = [
      parcela('2025-03-01', 100),
      parcela('2025-05-10', 50.1, 0.1),
      parcela('2025-02-28', 100, 30),
      parcela('2025-01-30', 0.1),
      parcela('2025-01-30', 0.2),
      parcela('2024-12-30', 80, 80, 'pago'),
      parcela('2024-06-01', 300, 299.99),
    ];
    expect(totaisPorFaixa(parcelas, HOJE)).toEqual([
      { faixa: 'a-vencer', rotulo: 'A vencer', valor: 150, quantidade: 2 },
      { faixa: 'ate-30', rotulo: 'Vencidas há 1–30 dias', valor: 70.3, quantidade: 3 },
      { faixa: 'ate-60', rotulo: '31–60', valor: 0, quantidade: 0 },
      { faixa: 'ate-90', rotulo: '61–90', valor: 0, quantidade: 0 },
      { faixa: 'mais-de-90', rotulo: 'Mais de 90 dias', valor: 0.01, quantidade: 1 },
    ]);
    expect(totaisPorFaixa([], HOJE).map((t) => [t.valor, t.quantidade])).toEqual(Array(5).fill([0, 0]));
  });

  it('narrows a list to one band, keeping its order, and keeps all of it with no band chosen', () => {
    const parcelas = [
      parcela('2024-11-30', 10),
      parcela('2025-02-28', 20),
      parcela('2024-12-01', 30),
      parcela('2025-01-29', 40),
      parcela('2024-10-01', 50),
    ];
    const valores = (faixa?: FaixaAtraso) => filtrarPorFaixa(parcelas, faixa, HOJE).map((p) => p.valor);
    expect(valores('mais-de-90')).toEqual([10, 50]);
    expect(valores('ate-90')).toEqual([30]);
    expect(valores('a-vencer')).toEqual([]);
    expect(valores()).toEqual([10, 20, 30, 40, 50]);
  });
});
