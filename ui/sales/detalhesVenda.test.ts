import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { consulta, executar, lerParcelas } from '../data/banco';
import type { EntradaPlano, StatusParcela } from '../data/tipos';
import { violacoes } from '../testes/invariantes';
import { iniciarServidor } from '../testes/servidor';
import {
  alterarParcela,
  avisoDeDiferenca,
  detalheDaParcela,
  detalheDoRecebimento,
  detalheDoTotal,
  perguntaDesfazer,
  recebimentoCompartilhado,
  valorAbaixoDoPago,
} from './detalhesVenda';
import { gravarParcelas, registrarRecebimento, type RecebimentoDaVenda } from './recebimentos';

describe('sale page texts', () => {
  it.each([
    ['avista', 'Pix', 1, 'À vista · Pix'],
    ['avista', '', 1, 'À vista'],
    ['parcelado', 'Pix', 4, 'Parcelado em 4x · Pix'],
    ['parcelado', '', 3, 'Parcelado em 3x'],
  ] as const)('%s with "%s" and %d installments: %s', (forma_pagamento, meio_pagamento, quantas, texto) => {
    expect(detalheDoTotal({ forma_pagamento, meio_pagamento }, quantas)).toBe(texto);
  });

  it.each([
    ['installments adding up to the total', 1000, [100, 300, 300, 300], undefined],
    ['0.008 apart', 1000, [100, 300, 300, 300.008], undefined],
    [
      'one installment raised by 10.00',
      1000,
      [100, 310, 300, 300],
      'A soma das parcelas (R$\u00a01.010,00) é diferente do total da venda (R$\u00a01.000,00). Ajuste os valores das parcelas ou edite a venda.',
    ],
    [
      'sums in float noise that differ by a cent',
      0.3,
      [0.1, 0.21],
      'A soma das parcelas (R$\u00a00,31) é diferente do total da venda (R$\u00a00,30). Ajuste os valores das parcelas ou edite a venda.',
    ],
  ])('mismatch note for %s', (_caso, total, valores, aviso) => {
    expect(avisoDeDiferenca(total, valores.map((valor) => ({ valor })))).toBe(aviso);
  });

  function parcela(status: StatusParcela, valor: number, pago: number, data_pagamento: string | null = null) {
    return { status, valor, pago, data_pagamento, data_vencimento: '2024-04-05' };
  }

  it.each([
    ['settled with its payment date', parcela('pago', 100, 100, '2024-03-05'), { texto: 'Vence 05/04/2024 · quitada 05/03/2024' }],
    ['open with 120.00 of 300.00 paid', parcela('pendente', 300, 120), { texto: 'Vence 05/04/2024 · pago R$\u00a0120,00 · ', falta: 'falta R$\u00a0180,00' }],
    ['open with only 0.005 paid', parcela('pendente', 300, 0.005), { texto: 'Vence 05/04/2024' }],
    ['open and nothing paid', parcela('pendente', 300, 0), { texto: 'Vence 05/04/2024' }],
    ['stored paid but without a date (value 0)', parcela('pago', 0, 0), { texto: 'Vence 05/04/2024' }],
  ])('second line of an installment %s', (_caso, lida, detalhe) => {
    expect(detalheDaParcela(lida)).toEqual(detalhe);
  });

  function recebimento(valor: number, abatido: number, meio = '', observacao = '', parcelas = '2'): RecebimentoDaVenda {
    return { id: 1, cliente_id: 1, cliente: 'Ana', data: '2024-04-02', valor, abatido, meio, observacao, parcelas, criado_em: '' };
  }

  it.each([
    ['paid only this sale', recebimento(100, 100), false, '02/04/2024 · parcela 2', 'Desfazer o recebimento de R$\u00a0100,00 de 02/04/2024?'],
    [
      'also paid another sale',
      recebimento(150, 100, 'Pix', 'No balcão', '2, 3'),
      true,
      '02/04/2024 · Pix · parcela 2, 3 · de um pagamento de R$\u00a0150,00 · No balcão',
      'Este recebimento de R$\u00a0150,00 (02/04/2024) também abateu parcelas de outras vendas. Ele será desfeito por inteiro.',
    ],
    ['0.004 above its part here', recebimento(100.004, 100), false, '02/04/2024 · parcela 2', 'Desfazer o recebimento de R$\u00a0100,00 de 02/04/2024?'],
  ])('a receipt that %s', (_caso, lido, compartilhado, detalhe, pergunta) => {
    expect(recebimentoCompartilhado(lido)).toBe(compartilhado);
    expect(detalheDoRecebimento(lido)).toBe(detalhe);
    expect(perguntaDesfazer(lido)).toBe(pergunta);
  });

  it.each([
    [119.99, 120, true],
    [119.996, 120, false],
    [120, 120, false],
    [0, 0, false],
  ])('value %d with %d paid is below what was paid: %s', (valor, pago, abaixo) => {
    expect(valorAbaixoDoPago(valor, pago)).toBe(abaixo);
  });
});

describe('changing one installment', () => {
  let servidor: Awaited<ReturnType<typeof iniciarServidor>>;
  let clienteId: number;

  beforeAll(async () => {
    servidor = await iniciarServidor();
    clienteId = Number((await executar("INSERT INTO clientes (nome) VALUES ('Ana')")).lastInsertId);
  });
  afterAll(async () => {
    await servidor?.parar();
  });

  /** A sale of two installments of 300.00; the first has 120.00 paid by two receipts. */
  async function venda() {
    const id = Number(
      (await executar("INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, '2024-03-05', 600, 'parcelado')", [clienteId]))
        .lastInsertId,
    );
    const plano: EntradaPlano[] = [1, 2].map((numero) => ({ numero, valor: 300, data_vencimento: `2024-0${numero + 3}-05`, data_pagamento: null, status: 'pendente' }));
    await gravarParcelas(id, plano, { clienteId, meio: '' });
    const [primeira] = await lerParcelas(id);
    for (const [data, valor] of [
      ['2024-04-02', 70],
      ['2024-03-28', 50],
    ] as const) {
      await registrarRecebimento({ clienteId, data, meio: '', alocacoes: [{ parcelaId: primeira.id, valor }] });
    }
    return id;
  }

  async function primeiraDe(vendaId: number) {
    const [primeira] = await lerParcelas(vendaId);
    return primeira;
  }

  it('set exactly to what was paid it is settled on the latest receipt date; raised again it reopens', async () => {
    const id = await venda();
    await alterarParcela(await primeiraDe(id), 120, '2024-04-10');
    expect(await primeiraDe(id)).toMatchObject({ valor: 120, data_vencimento: '2024-04-10', status: 'pago', data_pagamento: '2024-04-02' });
    await alterarParcela(await primeiraDe(id), 130, '2024-04-10');
    expect(await primeiraDe(id)).toMatchObject({ valor: 130, status: 'pendente', data_pagamento: null, pago: 120 });
    expect(await violacoes(consulta)).toEqual([]);
  });

  it('below what was paid it changes nothing', async () => {
    const id = await venda();
    const antes = await lerParcelas(id);
    await expect(alterarParcela(antes[0], 119.99, '2024-04-10')).rejects.toThrow('Já foram pagos R$\u00a0120,00; o valor não pode ser menor que isso.');
    expect(await lerParcelas(id)).toEqual(antes);
  });

  it('stores the value as typed and leaves the total and the other installment alone', async () => {
    const id = await venda();
    const [, segunda] = await lerParcelas(id);
    await alterarParcela(segunda, 310.004, '2024-05-20');
    const depois = await lerParcelas(id);
    expect(depois[1]).toMatchObject({ valor: 310.004, data_vencimento: '2024-05-20', status: 'pendente' });
    expect(depois[0].valor).toBe(300);
    expect((await consulta<{ total: number }>('SELECT total FROM vendas WHERE id = $1', [id]))[0].total).toBe(600);
  });
});
