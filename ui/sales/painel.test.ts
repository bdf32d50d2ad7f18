import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { consulta, executar } from '../data/banco';
import type { EntradaPlano } from '../data/tipos';
import { iniciarServidor } from '../testes/servidor';
import { lerParcelasAVencer, lerParcelasVencidas, lerResumoDoMes, mesPorExtenso, saudacao } from './painel';
import { gravarParcelas, registrarRecebimento } from './recebimentos';

describe('dashboard texts', () => {
  it.each([
    [0, 'Bom dia!'],
    [11, 'Bom dia!'],
    [12, 'Boa tarde!'],
    [17, 'Boa tarde!'],
    [18, 'Boa noite!'],
    [23, 'Boa noite!'],
  ])('at %d h greets "%s"', (hora, texto) => {
    expect(saudacao(hora)).toBe(texto);
  });

  it.each([
    ['2024-01-15', 'janeiro'],
    ['2024-03-01', 'março'],
    ['2024-12-31', 'dezembro'],
  ])('%s is in %s', (dia, mes) => {
    expect(mesPorExtenso(dia)).toBe(mes);
  });
});

describe('dashboard figures and lists', () => {
  const DIA = '2024-03-15';
  let servidor: Awaited<ReturnType<typeof iniciarServidor>>;
  let fevereiro: number;
  let marco: number;

  async function inserir(sql: string, valores: (string | number | null)[] = []): Promise<number> {
    return Number((await executar(sql, valores)).lastInsertId);
  }

  /** A sale in installments given as [value, due date]; returns the sale and its installment ids. */
  async function venda(clienteId: number, data: string, parcelas: [number, string][]) {
    const total = parcelas.reduce((soma, [valor]) => soma + valor, 0);
    const id = await inserir("INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, $2, $3, 'parcelado')", [
      clienteId,
      data,
      total,
    ]);
    const plano: EntradaPlano[] = parcelas.map(([valor, data_vencimento], k) => ({
      numero: k + 1,
      valor,
      data_vencimento,
      data_pagamento: null,
      status: 'pendente',
    }));
    await gravarParcelas(id, plano, { clienteId, meio: '' });
    const ids = await consulta<{ id: number }>('SELECT id FROM parcelas WHERE venda_id = $1 ORDER BY numero', [id]);
    return { id, parcelas: ids.map((linha) => linha.id) };
  }

  beforeAll(async () => {
    servidor = await iniciarServidor();
    const ana = await inserir("INSERT INTO clientes (nome) VALUES ('Ana')");
    const bruno = await inserir("INSERT INTO clientes (nome) VALUES ('Bruno')");

    // February: 100.00 due at the end of January, 40.00 of it received in February.
    const antiga = await venda(ana, '2024-01-10', [[100, '2024-01-31']]);
    fevereiro = antiga.id;
    await registrarRecebimento({ clienteId: ana, data: '2024-02-28', meio: '', alocacoes: [{ parcelaId: antiga.parcelas[0], valor: 40 }] });
    // March: ten installments of 100.00 due 1 to 10 February, all overdue.
    const atrasada = await venda(bruno, '2024-03-01', Array.from({ length: 10 }, (_, k): [number, string] => [100, `2024-02-${String(k + 1).padStart(2, '0')}`]));
    marco = atrasada.id;
    // March: due today, in 15 days and in 16 days.
    await venda(ana, '2024-03-05', [
      [100, DIA],
      [100, '2024-03-30'],
      [100, '2024-03-31'],
    ]);
    // March: a cash sale of 250.00 received on the spot.
    const avista = await inserir("INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, '2024-03-03', 250, 'avista')", [bruno]);
    await gravarParcelas(avista, [{ numero: 1, valor: 250, data_vencimento: '2024-03-03', data_pagamento: '2024-03-03', status: 'pago' }], { clienteId: bruno, meio: 'Pix' });

    await inserir("INSERT INTO despesas (fornecedor, data, total) VALUES ('Papelaria', '2024-03-10', 80)");
    await inserir("INSERT INTO despesas (fornecedor, data, total) VALUES ('Aluguel', '2024-02-20', 500)");
    for (const [data, validade, vendaId] of [
      ['2024-03-05', 10, null],
      ['2024-03-05', 9, null],
      ['2024-03-14', 90, avista],
    ] as const) {
      await inserir('INSERT INTO orcamentos (cliente_id, data_orcamento, validade_dias, total, venda_id) VALUES ($1, $2, $3, 10, $4)', [ana, data, validade, vendaId]);
    }
  });

  afterAll(async () => {
    await servidor?.parar();
  });

  it('sums the month by the dates of receipts, expenses and sales, and what is open by due date', async () => {
    expect(await lerResumoDoMes(DIA)).toEqual({
      recebido: 250,
      despesas: 80,
      vendas: 1000 + 300 + 250,
      qtd_vendas: 3,
      a_receber: 60 + 1000 + 300,
      vencido: 60 + 1000,
      qtd_vencidas: 11,
      orcamentos_abertos: 1,
    });
  });

  it('counts a month from its first to its last day, across the turn of the year', async () => {
    for (const [data, total] of [
      ['2024-11-30', 1],
      ['2024-12-01', 2],
      ['2024-12-31', 4],
      ['2025-01-01', 8],
    ] as const) {
      await inserir('INSERT INTO despesas (fornecedor, data, total) VALUES ($1, $2, $3)', ['Borda', data, total]);
    }
    const casos: [string, number][] = [
      ['2024-11-15', 1],
      ['2024-12-15', 2 + 4],
      ['2025-01-10', 8],
    ];
    for (const [dia, despesas] of casos) expect((await lerResumoDoMes(dia))?.despesas, dia).toBe(despesas);
  });

  it('lists the eight earliest overdue installments with what is still missing on each', async () => {
    const vencidas = await lerParcelasVencidas(DIA);
    expect(vencidas[0]).toMatchObject({ venda_id: fevereiro, numero: 1, total: 1, valor: 60, pago: 40, cliente: 'Ana', data_vencimento: '2024-01-31' });
    expect(vencidas.slice(1).map((linha) => `${linha.venda_id} ${linha.numero}/${linha.total} ${linha.data_vencimento} ${linha.valor} ${linha.cliente}`)).toEqual(
      Array.from({ length: 7 }, (_, k) => `${marco} ${k + 1}/10 2024-02-0${k + 1} 100 Bruno`),
    );
  });

  it('lists installments due from today to 15 days ahead, both ends included', async () => {
    const aVencer = await lerParcelasAVencer(DIA);
    expect(aVencer.map((linha) => `${linha.cliente} ${linha.numero}/${linha.total} ${linha.data_vencimento}`)).toEqual([
      'Ana 1/3 2024-03-15',
      'Ana 2/3 2024-03-30',
    ]);
  });
});
