import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { consulta, executar } from '../data/banco';
import { somarDias, somarMeses } from '../data/formatos';
import { resumirFaturamento } from '../documents/faturamento';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { completarMeses, escala, lerMeses, mesesVazios, textoDoMes } from './graficoMeses';
import { gravarParcelas, registrarRecebimento } from './recebimentos';

describe('the months shown', () => {
  it.each([
    ['2025-03-14', '2024-04', '2025-03'],
    ['2025-12-31', '2025-01', '2025-12'],
    ['2025-01-01', '2024-02', '2025-01'],
    ['2024-02-29', '2023-03', '2024-02'],
  ])('judged on %s run from %s to %s, one each, oldest first', (dia, primeiro, ultimo) => {
    const meses = mesesVazios(dia).map((m) => m.mes);
    expect(meses).toHaveLength(12);
    expect([meses[0], meses[11]]).toEqual([primeiro, ultimo]);
    expect(new Set(meses).size).toBe(12);
    expect([...meses].sort()).toEqual(meses);
  });

  it('names each month as the program writes months, with its year', () => {
    expect(mesesVazios('2025-03-14').slice(7, 11).map((m) => [m.nome, m.ano])).toEqual([
      ['Novembro', 2024],
      ['Dezembro', 2024],
      ['Janeiro', 2025],
      ['Fevereiro', 2025],
    ]);
  });

  it('lays the sums found over the months shown, rounded to the cent, and leaves the others empty', () => {
    const meses = completarMeses(
      [
        { mes: '2024-03', recebido: 999, despesas: 999 },
        { mes: '2024-05', recebido: 0.1 + 0.2, despesas: 0 },
        { mes: '2025-03', recebido: 0, despesas: 10.004 },
      ],
      '2025-03-14',
    );
    expect(meses.filter((m) => m.recebido !== 0 || m.despesas !== 0).map((m) => [m.mes, m.recebido, m.despesas])).toEqual([
      ['2024-05', 0.3, 0],
      ['2025-03', 0, 10],
    ]);
  });

  it('tells on hover the month, its year and both amounts', () => {
    expect(textoDoMes({ mes: '2025-03', nome: 'Março', ano: 2025, recebido: 1234.5, despesas: 0 })).toEqual([
      'Março de 2025',
      'Recebido: R$\u00a01.234,50',
      'Despesas: R$\u00a00,00',
    ]);
  });
});

describe('the value axis', () => {
  it.each([
    [0, 100, 25],
    [-5, 100, 25],
    [Number.NaN, 100, 25],
    [1, 1, 0.25],
    [100, 100, 25],
    [101, 200, 50],
    [830_200, 1_000_000, 250_000],
    [1_234.56, 2_000, 500],
    [0.07, 0.08, 0.02],
  ])('for a largest amount of %d tops at %d in steps of %d', (maior, topo, passo) => {
    expect(escala(maior)).toEqual({ topo, passo });
  });
});

describe('month sums', () => {
  const DIA = '2025-03-14';
  let servidor: ServidorDeTeste;

  beforeAll(async () => {
    servidor = await iniciarServidor();
    const cliente = Number((await executar("INSERT INTO clientes (nome) VALUES ('Ana')")).lastInsertId);
    const venda = Number(
      (await executar("INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, '2024-03-01', 600, 'parcelado')", [cliente]))
        .lastInsertId,
    );
    await gravarParcelas(
      venda,
      Array.from({ length: 6 }, (_, k) => ({
        numero: k + 1,
        valor: 100,
        data_vencimento: somarMeses('2024-03-31', k),
        data_pagamento: null,
        status: 'pendente' as const,
      })),
      { clienteId: cliente, meio: '' },
    );
    const parcelas = (await consulta<{ id: number }>('SELECT id FROM parcelas WHERE venda_id = $1 ORDER BY numero', [venda])).map((p) => p.id);
    // Each receipt and expense sits on or just beyond an edge of the twelve months.
    const recebimentos: [string, number, number][] = [
      ['2024-03-31', 0, 100],
      ['2024-04-01', 1, 100],
      ['2024-12-31', 2, 30.1],
      ['2025-01-01', 3, 0.2],
      ['2025-01-20', 3, 0.1],
      ['2025-03-31', 4, 50],
      ['2025-04-01', 5, 70],
    ];
    for (const [data, parcela, valor] of recebimentos) {
      await registrarRecebimento({ clienteId: cliente, data, meio: 'Pix', alocacoes: [{ parcelaId: parcelas[parcela], valor }] });
    }
    for (const [data, total] of [
      ['2024-03-31', 1],
      ['2024-04-01', 10],
      ['2024-07-15', 25.5],
      ['2025-03-14', 80.5],
      ['2025-04-01', 2],
    ] as const) {
      await executar("INSERT INTO despesas (fornecedor, data, total) VALUES ('Papelaria', $1, $2)", [data, total]);
    }
  });

  afterAll(async () => {
    await servidor?.parar();
  });

  it('sums receipts by the day the money came in and expenses by their date, for the twelve months to this one', async () => {
    const meses = await lerMeses(DIA);
    expect(meses.map((m) => [m.mes, m.recebido, m.despesas])).toEqual([
      ['2024-04', 100, 10],
      ['2024-05', 0, 0],
      ['2024-06', 0, 0],
      ['2024-07', 0, 25.5],
      ['2024-08', 0, 0],
      ['2024-09', 0, 0],
      ['2024-10', 0, 0],
      ['2024-11', 0, 0],
      ['2024-12', 30.1, 0],
      ['2025-01', 0.3, 0],
      ['2025-02', 0, 0],
      ['2025-03', 50, 80.5],
    ]);
  });

  it('agrees month by month with the revenue report', async () => {
    for (const m of await lerMeses(DIA)) {
      const inicio = `${m.mes}-01`;
      const totais = await resumirFaturamento({ inicio, fim: somarDias(somarMeses(inicio, 1), -1) });
      expect([m.mes, m.recebido, m.despesas]).toEqual([m.mes, totais.entradas, totais.saidas]);
    }
  });
});
