import { describe, expect, it } from 'vitest';
import { gerarParcelas, situacaoParcela, type PedidoPlano } from './parcelas';

const base: PedidoPlano = {
  forma: 'parcelado',
  total: 0,
  dataVenda: '2024-01-10',
  entrada: 0,
  parcelas: 1,
  primeiroVencimento: '2024-02-10',
};

// Each plan written as "valor vencimento" per entry, with "pago" when paid on the sale date.
function resumo(pedido: Partial<PedidoPlano>): string[] {
  return gerarParcelas({ ...base, ...pedido }).map((e, i) => {
    expect(e.numero).toBe(i + 1);
    if (e.status === 'pago') {
      expect(e.data_pagamento).toBe(e.data_vencimento);
      return `${e.valor.toFixed(2)} ${e.data_vencimento} pago`;
    }
    expect(e.status).toBe('pendente');
    expect(e.data_pagamento ?? null).toBeNull();
    return `${e.valor.toFixed(2)} ${e.data_vencimento}`;
  });
}

describe('gerarParcelas', () => {
  it.each<[string, Partial<PedidoPlano>, string[]]>([
    [
      'down payment and three installments',
      { total: 1000, entrada: 100, parcelas: 3 },
      ['100.00 2024-01-10 pago', '300.00 2024-02-10', '300.00 2024-03-10', '300.00 2024-04-10'],
    ],
    [
      'first due date on the 31st, cents left to the last',
      { total: 1000, parcelas: 3, primeiroVencimento: '2024-01-31' },
      ['333.33 2024-01-31', '333.33 2024-02-29', '333.34 2024-03-31'],
    ],
    [
      'seven installments',
      { total: 1234.56, parcelas: 7 },
      [
        '176.36 2024-02-10',
        '176.36 2024-03-10',
        '176.36 2024-04-10',
        '176.36 2024-05-10',
        '176.36 2024-06-10',
        '176.36 2024-07-10',
        '176.40 2024-08-10',
      ],
    ],
    [
      'down payment with half a cent',
      { total: 99.99, entrada: 10.005, parcelas: 4 },
      ['10.01 2024-01-10 pago', '22.49 2024-02-10', '22.49 2024-03-10', '22.49 2024-04-10', '22.51 2024-05-10'],
    ],
    ['paid at once ignores down payment and count', { forma: 'avista', total: 250, entrada: 50, parcelas: 5 }, ['250.00 2024-01-10 pago']],
    ['down payment above the total', { total: 100, entrada: 150, parcelas: 3 }, ['100.00 2024-01-10 pago']],
    ['negative down payment taken as none', { total: 100, entrada: -50, parcelas: 2 }, ['50.00 2024-02-10', '50.00 2024-03-10']],
    ['total rounding to zero', { total: 0.004, parcelas: 3 }, ['0.00 2024-01-10 pago']],
    ['negative total', { total: -5, parcelas: 3 }, ['-5.00 2024-01-10 pago']],
    ['remainder under a cent per installment', { total: 0.02, parcelas: 3 }, ['0.00 2024-02-10', '0.00 2024-03-10', '0.02 2024-04-10']],
    ['fractional count', { total: 100, parcelas: 2.7 }, ['50.00 2024-02-10', '50.00 2024-03-10']],
    ['zero count with something left', { total: 100, parcelas: 0 }, ['100.00 2024-02-10']],
    [
      'the 31st clamped from the first date each month, across the year',
      { total: 500, parcelas: 5, primeiroVencimento: '2024-10-31' },
      ['100.00 2024-10-31', '100.00 2024-11-30', '100.00 2024-12-31', '100.00 2025-01-31', '100.00 2025-02-28'],
    ],
  ])('%s', (_caso, pedido, esperado) => {
    expect(resumo(pedido)).toEqual(esperado);
  });

  it('always adds up to the rounded total', () => {
    for (const [total, entrada, n] of [
      [1000.01, 0.01, 120],
      [0.07, 0, 9],
      [12345.67, 1234.565, 11],
      [33.333, 3.333, 3],
    ]) {
      const plano = gerarParcelas({ ...base, total, entrada, parcelas: n });
      const soma = plano.reduce((s, e) => s + e.valor, 0);
      expect(Math.abs(soma - Math.round(total * 100) / 100)).toBeLessThan(0.001);
      for (const e of plano) expect(Math.round(e.valor * 100)).toBeCloseTo(e.valor * 100, 6);
    }
  });
});

describe('situacaoParcela', () => {
  const hoje = '2024-06-15';
  it.each([
    ['pendente', '2024-06-14', 50, 'vencida'],
    ['pendente', '2024-06-16', 50, 'parcial'],
    ['pendente', '2024-06-16', 0.004, 'pendente'],
    ['pendente', '2024-06-16', 0.006, 'parcial'],
    ['pendente', '2024-06-15', 0, 'pendente'],
    ['pendente', '2024-06-15', undefined, 'pendente'],
    ['pago', '2023-06-15', 100, 'pago'],
    ['pago', '2024-12-01', 0, 'pago'],
  ] as const)('%s due %s with %s paid → %s', (status, data_vencimento, pago, esperado) => {
    expect(situacaoParcela({ status, data_vencimento, pago }, hoje)).toBe(esperado);
  });
});
