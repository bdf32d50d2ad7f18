import { describe, expect, it } from 'vitest';
import { mensagemCobranca, type ParcelaCobrada } from './cobranca';

const P17_2: ParcelaCobrada = { venda_id: 17, numero: 2, total: 3, data_vencimento: '2024-02-10', falta: 150 };
const P17_3: ParcelaCobrada = { venda_id: 17, numero: 3, total: 3, data_vencimento: '2024-03-10', falta: 150 };
const P9_1: ParcelaCobrada = { venda_id: 9, numero: 1, total: 1, data_vencimento: '2024-01-05', falta: 80.1 };
const P20_1: ParcelaCobrada = { venda_id: 20, numero: 1, total: 2, data_vencimento: '2024-02-10', falta: 0.2 };
const PIX = '00020126330014br.gov.bcb.pix0111529982247255204000053039865406380.105802BR5909OFICINA 16009SAO PAULO62070503***6304ABCD';

describe('mensagemCobranca', () => {
  it.each<[string, Parameters<typeof mensagemCobranca>[0], string]>([
    [
      'one installment, no Pix',
      { cliente: 'Maria da Silva', empresa: 'Oficina Teste', parcelas: [P17_2], pix: null },
      [
        'Olá Maria, tudo bem?',
        'Passando para lembrar que há uma parcela em atraso:',
        '• Venda nº 17, parcela 2/3, vencida em 10/02/2024: R$\u00a0150,00',
        'Total em atraso: R$\u00a0150,00',
        '',
        'Se já pagou, por favor desconsidere esta mensagem. Obrigado!',
        '— Oficina Teste',
      ].join('\n'),
    ],
    [
      'several installments come oldest first, same day by sale number, and add up without float noise',
      { cliente: '  José  Souza ', empresa: 'Padaria Sol', parcelas: [P17_3, P20_1, P17_2, P9_1], pix: null },
      [
        'Olá José, tudo bem?',
        'Passando para lembrar que há 4 parcelas em atraso:',
        '• Venda nº 9, parcela 1/1, vencida em 05/01/2024: R$\u00a080,10',
        '• Venda nº 17, parcela 2/3, vencida em 10/02/2024: R$\u00a0150,00',
        '• Venda nº 20, parcela 1/2, vencida em 10/02/2024: R$\u00a00,20',
        '• Venda nº 17, parcela 3/3, vencida em 10/03/2024: R$\u00a0150,00',
        'Total em atraso: R$\u00a0380,30',
        '',
        'Se já pagou, por favor desconsidere esta mensagem. Obrigado!',
        '— Padaria Sol',
      ].join('\n'),
    ],
    [
      'with a Pix key the copia e cola code goes on its own line',
      { cliente: 'Ana', empresa: 'Oficina Teste', parcelas: [P17_2, P9_1], pix: PIX },
      [
        'Olá Ana, tudo bem?',
        'Passando para lembrar que há 2 parcelas em atraso:',
        '• Venda nº 9, parcela 1/1, vencida em 05/01/2024: R$\u00a080,10',
        '• Venda nº 17, parcela 2/3, vencida em 10/02/2024: R$\u00a0150,00',
        'Total em atraso: R$\u00a0230,10',
        '',
        'Para pagar com Pix, copie e cole o código abaixo no app do seu banco:',
        PIX,
        '',
        'Se já pagou, por favor desconsidere esta mensagem. Obrigado!',
        '— Oficina Teste',
      ].join('\n'),
    ],
    [
      'a client without a name is greeted without one',
      { cliente: '   ', empresa: 'Oficina Teste', parcelas: [P9_1], pix: null },
      [
        'Olá, tudo bem?',
        'Passando para lembrar que há uma parcela em atraso:',
        '• Venda nº 9, parcela 1/1, vencida em 05/01/2024: R$\u00a080,10',
        'Total em atraso: R$\u00a080,10',
        '',
        'Se já pagou, por favor desconsidere esta mensagem. Obrigado!',
        '— Oficina Teste',
      ].join('\n'),
    ],
  ])('%s', (_caso, pedido, esperada) => {
    expect(mensagemCobranca(pedido)).toBe(esperada);
  });

  it('does not reorder the list it was given', () => {
    const parcelas = [P17_3, P9_1];
    mensagemCobranca({ cliente: 'Ana', empresa: 'X', parcelas, pix: null });
    expect(parcelas).toEqual([P17_3, P9_1]);
  });
});
