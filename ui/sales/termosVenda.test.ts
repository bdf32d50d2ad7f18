import { describe, expect, it } from 'vitest';
import type { FormaPagamento, StatusParcela } from '../data/tipos';
import { gerarParcelas } from './parcelas';
import { entradaReconhecida, lerQuantidadeParcelas, lerTermos, linhasDoResumo, totalDosItens, totalMudou } from './termosVenda';

const VENDIDA_EM = '2024-03-05';

/** An installment row: number, value, due date, stored status, what was credited to it. */
function parcela(numero: number, valor: number, data_vencimento: string, status: StatusParcela, pago = 0) {
  return { numero, valor, data_vencimento, status, pago };
}

function venda(forma_pagamento: FormaPagamento, total: number) {
  return { forma_pagamento, total, data_venda: VENDIDA_EM };
}

// 1000.00: 100.00 down on the sale date, then three of 300.00.
const COM_ENTRADA = [
  parcela(1, 100, VENDIDA_EM, 'pago', 100),
  parcela(2, 300, '2024-04-05', 'pendente'),
  parcela(3, 300, '2024-05-05', 'pendente'),
  parcela(4, 300, '2024-06-05', 'pendente'),
];

describe('down payment recognised on a stored sale', () => {
  it.each([
    ['first installment paid on the sale date', venda('parcelado', 1000), COM_ENTRADA, 100],
    ['rows in any order: the lowest number decides', venda('parcelado', 1000), [...COM_ENTRADA].reverse(), 100],
    ['a cash sale, though its one installment is paid on the sale date', venda('avista', 150), [parcela(1, 150, VENDIDA_EM, 'pago', 150)], undefined],
    ['first installment paid, but due after the sale date', venda('parcelado', 600), [parcela(1, 300, '2024-04-05', 'pago', 300), parcela(2, 300, '2024-05-05', 'pendente')], undefined],
    ['first installment due on the sale date, but open', venda('parcelado', 600), [parcela(1, 300, VENDIDA_EM, 'pendente', 120), parcela(2, 300, '2024-05-05', 'pendente')], undefined],
    ['no installments at all', venda('parcelado', 600), [], undefined],
  ])('%s', (_caso, lida, parcelas, entrada) => {
    expect(entradaReconhecida(lida, parcelas)).toBe(entrada);
  });
});

describe('terms read back for the form', () => {
  it.each([
    [
      'down payment and three installments: count 3 from the second due date, nothing undone',
      venda('parcelado', 1000),
      COM_ENTRADA,
      { entrada: 100, parcelas: 3, primeiroVencimento: '2024-04-05', valorDesfeito: 0 },
    ],
    [
      '300.00 received on installment 2: only that is undone, the new plan pays the 100.00 again',
      venda('parcelado', 1000),
      [COM_ENTRADA[0], { ...COM_ENTRADA[1], pago: 300, status: 'pago' as const }, COM_ENTRADA[2], COM_ENTRADA[3]],
      { entrada: 100, parcelas: 3, primeiroVencimento: '2024-04-05', valorDesfeito: 300 },
    ],
    [
      'no down payment: every installment counts and every payment is undone',
      venda('parcelado', 600),
      [parcela(1, 300, '2024-04-05', 'pago', 300), parcela(2, 300, '2024-05-05', 'pendente', 50.5)],
      { entrada: 0, parcelas: 2, primeiroVencimento: '2024-04-05', valorDesfeito: 350.5 },
    ],
    [
      'a cash sale paid in full: the new plan pays it again',
      venda('avista', 150),
      [parcela(1, 150, VENDIDA_EM, 'pago', 150)],
      { entrada: 0, parcelas: 1, primeiroVencimento: VENDIDA_EM, valorDesfeito: 0 },
    ],
    [
      'a cash sale whose receipt was undone: nothing is lost, never a negative amount',
      venda('avista', 150),
      [parcela(1, 150, VENDIDA_EM, 'pendente', 0)],
      { entrada: 0, parcelas: 1, primeiroVencimento: VENDIDA_EM, valorDesfeito: 0 },
    ],
    [
      'only the down payment is left: count 1 and no due date of its own',
      venda('parcelado', 100),
      [parcela(1, 100, VENDIDA_EM, 'pago', 100)],
      { entrada: 100, parcelas: 1, primeiroVencimento: undefined, valorDesfeito: 0 },
    ],
    [
      'credits summing with float noise are rounded',
      venda('parcelado', 0.3),
      [parcela(1, 0.1, '2024-04-05', 'pago', 0.1), parcela(2, 0.2, '2024-05-05', 'pago', 0.2)],
      { entrada: 0, parcelas: 2, primeiroVencimento: '2024-04-05', valorDesfeito: 0.3 },
    ],
  ])('%s', (_caso, lida, parcelas, termos) => {
    expect(lerTermos(lida, parcelas)).toEqual(termos);
  });
});

describe('the stored total against the items', () => {
  it.each([
    [100, 100, false],
    [100.0009, 100, false],
    [100.002, 100, true],
    [99.99, 100, true],
    [0, 0, false],
  ])('items %d, stored %d: moved %s', (total, gravado, mudou) => {
    expect(totalMudou(total, gravado)).toBe(mudou);
  });

  it('adds the subtotals and rounds the sum to cents', () => {
    expect(totalDosItens([{ subtotal: 0.1 }, { subtotal: 0.2 }])).toBe(0.3);
    expect(totalDosItens([])).toBe(0);
  });
});

describe('installment count as typed', () => {
  it.each([
    ['1', 1],
    ['120', 120],
    [' 4 ', 4],
    ['0', undefined],
    ['121', undefined],
    ['2.5', undefined],
    ['2,5', undefined],
    ['-1', undefined],
    ['1e2', undefined],
    ['', undefined],
  ])('"%s" gives %s', (texto, n) => {
    expect(lerQuantidadeParcelas(texto)).toBe(n);
  });
});

describe('plan preview', () => {
  it('labels the down payment "Entrada" and counts it among the installments', () => {
    const plano = gerarParcelas({ forma: 'parcelado', total: 1000, dataVenda: VENDIDA_EM, entrada: 100, parcelas: 3, primeiroVencimento: '2024-04-05' });
    expect(linhasDoResumo(plano, 'parcelado')).toEqual([
      { rotulo: 'Entrada', detalhe: 'Recebida em 05/03/2024', valor: 100 },
      { rotulo: 'Parcela 2/4', detalhe: 'Vence em 05/04/2024', valor: 300 },
      { rotulo: 'Parcela 3/4', detalhe: 'Vence em 05/05/2024', valor: 300 },
      { rotulo: 'Parcela 4/4', detalhe: 'Vence em 05/06/2024', valor: 300 },
    ]);
  });

  it('shows a cash sale as one payment received on the sale date', () => {
    const plano = gerarParcelas({ forma: 'avista', total: 150, dataVenda: VENDIDA_EM, entrada: 0, parcelas: 2, primeiroVencimento: '2024-04-05' });
    expect(linhasDoResumo(plano, 'avista')).toEqual([{ rotulo: 'Pagamento à vista', detalhe: 'Recebida em 05/03/2024', valor: 150 }]);
  });
});
