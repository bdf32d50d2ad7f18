// Quote rules as tables, and the quote records against the real SQL bridge.
import { afterAll, beforeAll, beforeEach, describe, expect, it, onTestFinished } from 'vitest';
import { consulta, executar, lerItens, lerOrcamento } from '../data/banco';
import type { Item } from '../data/tipos';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import {
  diasDeValidade,
  excluirOrcamento,
  contarOrcamentos,
  listarOrcamentos,
  salvarOrcamento,
  situacaoOrcamento,
  validadeDoOrcamento,
  type FiltroSituacao,
} from './orcamentos';

describe('situacaoOrcamento', () => {
  it.each([
    ['2024-05-01', 15, null, '2024-05-16', 'aberto'],
    ['2024-05-01', 15, null, '2024-05-17', 'vencido'],
    ['2024-05-01', 15, null, '2024-04-20', 'aberto'],
    ['2024-05-01', 15, 42, '2024-05-16', 'convertido'],
    ['2024-05-01', 15, 42, '2030-01-01', 'convertido'],
    ['2024-12-25', 15, null, '2025-01-09', 'aberto'],
    ['2024-12-25', 15, null, '2025-01-10', 'vencido'],
    ['2024-02-20', 9, null, '2024-02-29', 'aberto'],
    ['2024-02-20', 9, null, '2024-03-01', 'vencido'],
    ['2025-03-10', 0, null, '2025-03-10', 'aberto'],
    ['2025-03-10', 0, null, '2025-03-11', 'vencido'],
  ] as const)('dated %s valid %i days, sale %s, on %s: %s', (data_orcamento, validade_dias, venda_id, dia, esperada) => {
    expect(situacaoOrcamento({ data_orcamento, validade_dias, venda_id }, dia)).toBe(esperada);
  });
});

describe('validity', () => {
  it.each([
    ['2024-05-01', 15, '2024-05-16'],
    ['2025-01-20', 15, '2025-02-04'],
    ['2025-01-20', 0, '2025-01-20'],
    ['', 15, ''],
  ])('a quote dated %j with %i days is valid until %j', (data, dias, esperada) => {
    expect(validadeDoOrcamento(data, dias)).toBe(esperada);
  });

  it.each([
    ['', 1],
    ['0', 1],
    ['-5', 1],
    ['abc', 1],
    ['1', 1],
    ['30', 30],
    ['2.7', 2],
    ['1e2', 100],
  ])('the days typed %j store %i', (texto, dias) => {
    expect(diasDeValidade(texto)).toBe(dias);
  });
});

const item = (quantidade: number, descricao: string, valor_unitario: number): Item => ({
  quantidade,
  descricao,
  valor_unitario,
  subtotal: Math.round(quantidade * valor_unitario * 100) / 100,
});

let servidor: ServidorDeTeste;
let ana: number;
let bruno: number;

beforeAll(async () => {
  servidor = await iniciarServidor();
});
afterAll(() => servidor.parar());

async function recomecar() {
  for (const tabela of ['itens_orcamento', 'orcamentos', 'itens_venda', 'vendas', 'clientes']) {
    await executar(`DELETE FROM ${tabela}`);
  }
  await executar("DELETE FROM sqlite_sequence WHERE name = 'orcamentos'");
  ana = Number((await executar("INSERT INTO clientes (nome) VALUES ('Ana Souza')")).lastInsertId);
  bruno = Number((await executar("INSERT INTO clientes (nome) VALUES ('Bruno Reformas')")).lastInsertId);
}

const novo = (cliente_id: number, data_orcamento: string, itens: Item[], mudancas = {}) =>
  salvarOrcamento({ cliente_id, data_orcamento, validade_dias: 15, observacao: '', itens, ...mudancas });

describe('quote records', () => {
  beforeEach(recomecar);

  it('stores a new quote with its rounded total and items in order, then replaces them on edit', async () => {
    const id = await novo(ana, '2024-05-01', [item(3, 'Parafuso', 0.333), item(1, 'Porca', 0.105)], {
      observacao: 'Entrega em 5 dias',
    });
    expect(await lerOrcamento(id)).toMatchObject({
      cliente_id: ana,
      data_orcamento: '2024-05-01',
      validade_dias: 15,
      total: 1.11,
      observacao: 'Entrega em 5 dias',
      venda_id: null,
      cliente: 'Ana Souza',
    });

    const editado = { cliente_id: bruno, data_orcamento: '2024-06-02', validade_dias: 30, observacao: '' };
    expect(await salvarOrcamento({ ...editado, itens: [item(2, 'Tinta', 50)] }, id)).toBe(id);
    expect(await lerOrcamento(id)).toMatchObject({ ...editado, total: 100 });
    expect((await lerItens('itens_orcamento', id)).map((i) => [i.descricao, i.subtotal])).toEqual([['Tinta', 100]]);
    expect(await consulta('SELECT id FROM orcamentos')).toHaveLength(1);
  });

  it('an edit keeps the sale link, which only the sale side writes', async () => {
    const id = await novo(ana, '2024-05-01', [item(1, 'Corte', 30)]);
    await executar('UPDATE orcamentos SET venda_id = 42 WHERE id = $1', [id]);
    await salvarOrcamento(
      { cliente_id: ana, data_orcamento: '2024-05-02', validade_dias: 15, observacao: 'x', itens: [item(1, 'Corte', 35)] },
      id,
    );
    expect((await lerOrcamento(id))?.venda_id).toBe(42);
  });

  it('a save that fails on an item stores nothing of a new quote and leaves an edited one as it was', async () => {
    const id = await novo(ana, '2024-05-01', [item(1, 'Corte', 30)], { observacao: 'antes' });
    await executar(
      "CREATE TRIGGER recusa BEFORE INSERT ON itens_orcamento WHEN NEW.descricao = 'proibido' BEGIN SELECT RAISE(ABORT, 'item recusado'); END",
    );
    try {
      await expect(novo(bruno, '2024-05-03', [item(1, 'ok', 1), item(1, 'proibido', 1)])).rejects.toThrow('item recusado');
      await expect(
        salvarOrcamento(
          { cliente_id: bruno, data_orcamento: '2024-05-09', validade_dias: 3, observacao: 'depois', itens: [item(1, 'proibido', 1)] },
          id,
        ),
      ).rejects.toThrow('item recusado');
    } finally {
      await executar('DROP TRIGGER recusa');
    }
    expect(await consulta('SELECT id, cliente_id, observacao, total FROM orcamentos')).toEqual([
      { id, cliente_id: ana, observacao: 'antes', total: 30 },
    ]);
    expect((await lerItens('itens_orcamento', id)).map((i) => i.descricao)).toEqual(['Corte']);
  });

  it('saving over a number that no longer exists is refused by the database and stores nothing', async () => {
    await expect(novo(ana, '2024-05-01', [item(1, 'Corte', 30)])).resolves.toBeGreaterThan(0);
    await expect(
      salvarOrcamento(
        { cliente_id: ana, data_orcamento: '2024-05-01', validade_dias: 15, observacao: '', itens: [item(1, 'Corte', 30)] },
        999,
      ),
    ).rejects.toThrow(/FOREIGN KEY/);
    expect(await consulta('SELECT COUNT(*) AS n FROM itens_orcamento')).toEqual([{ n: 1 }]);
    expect(await consulta('SELECT COUNT(*) AS n FROM orcamentos')).toEqual([{ n: 1 }]);
  });

  it('deleting a quote removes its items, leaves other quotes and the sale made from it alone', async () => {
    const id = await novo(ana, '2024-05-01', [item(1, 'Corte', 30), item(1, 'Escova', 20)]);
    const outro = await novo(bruno, '2024-05-01', [item(1, 'Tinta', 10)]);
    const venda = Number(
      (await executar("INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento, orcamento_id) VALUES ($1, '2024-05-02', 50, 'avista', $2)", [ana, id]))
        .lastInsertId,
    );
    await executar('UPDATE orcamentos SET venda_id = $1 WHERE id = $2', [venda, id]);
    await excluirOrcamento(id);
    expect(await consulta('SELECT orcamento_id FROM itens_orcamento')).toEqual([{ orcamento_id: outro }]);
    expect(await consulta('SELECT id FROM orcamentos')).toEqual([{ id: outro }]);
    expect(await consulta('SELECT id, orcamento_id FROM vendas')).toEqual([{ id: venda, orcamento_id: id }]);
  });
});

describe('quote list', () => {
  // Read only (the filter case puts its links back), so one fixture serves every case.
  beforeAll(async () => {
    await recomecar();
    const loja = Number((await executar("INSERT INTO clientes (nome) VALUES ('Loja 77')")).lastInsertId);
    const linhas: [number, string, string][] = [
      [ana, '2024-05-01', 'Corte'],
      [bruno, '2024-05-03', 'Corte'],
      [ana, '2024-05-03', 'Tinta 12L'],
      [bruno, '2024-04-01', 'Corte'],
      [ana, '2024-05-10', 'Corte'],
      [loja, '2024-05-02', 'Corte'],
      [ana, '2024-05-01', 'Corte'],
      [bruno, '2024-05-03', 'Corte'],
      [ana, '2024-05-03', 'Corte'],
      [bruno, '2024-04-01', 'Corte'],
      [ana, '2024-05-10', 'Pintura 7 demãos'],
      [bruno, '2024-05-02', 'Corte'],
    ];
    // Numbered 1 to 12 in this order.
    for (const [cliente, data, descricao] of linhas) await novo(cliente, data, [item(1, descricao, 10)]);
  });
  const numeros = async (busca: string, filtro: FiltroSituacao = '', hoje = '2024-05-16') =>
    (await listarOrcamentos(busca, filtro, hoje)).map((linha) => linha.id);
  const TODOS = [11, 5, 9, 8, 3, 2, 12, 6, 7, 1, 10, 4];

  it.each([
    ['', TODOS],
    ['  ', TODOS],
    // The number equal to the text, a client's name or an item containing it.
    ['7', [11, 6, 7]],
    [' 12 ', [3, 12]],
    ['1', [3, 1]],
    ['ana souza', [11, 5, 9, 3, 7, 1]],
    ['ANA', [11, 5, 9, 3, 7, 1]],
    ['demaos', []],
    ['demãos', [11]],
    ['DEMÃOS', []],
    ['Tint_', [3]],
    ['%', TODOS],
    ['nada disso', []],
  ])('searching %j lists %j, newest date first, then the higher number', async (busca, esperados) => {
    expect(await numeros(busca)).toEqual(esperados);
  });

  it('keeps the rows that pass the situation filter, judged on the day given', async () => {
    await executar('UPDATE orcamentos SET venda_id = 99 WHERE id IN (1, 5)');
    onTestFinished(() => executar('UPDATE orcamentos SET venda_id = NULL').then(() => undefined));
    // Valid until 05-16 (1, 7), 05-17 (6, 12), 05-18 (2, 3, 8, 9), 05-25 (5, 11), 04-16 (4, 10).
    expect(await numeros('', 'convertido')).toEqual([5, 1]);
    expect(await numeros('', 'aberto', '2024-05-16')).toEqual([11, 9, 8, 3, 2, 12, 6, 7]);
    expect(await numeros('', 'vencido', '2024-05-16')).toEqual([10, 4]);
    expect(await numeros('', 'vencido', '2024-05-17')).toEqual([7, 10, 4]);
    expect(await numeros('7', 'vencido', '2024-05-17')).toEqual([7]);
    const [primeira] = await listarOrcamentos('', '', '2024-05-26');
    expect(primeira).toMatchObject({ id: 11, cliente: 'Ana Souza', situacao: 'vencido', total: 10 });
  });

  it('counts what it lists, and reads a run of the list in its order', async () => {
    for (const filtro of ['', 'aberto', 'vencido'] as const) {
      expect(await contarOrcamentos('', filtro, '2024-05-17')).toBe((await numeros('', filtro, '2024-05-17')).length);
    }
    expect(await contarOrcamentos('ana', '', '2024-05-16')).toBe(6);
    const partes: number[] = [];
    for (let inicio = 0; inicio < TODOS.length; inicio += 5) {
      partes.push(...(await listarOrcamentos('', '', '2024-05-16', { inicio, fim: inicio + 5 })).map((linha) => linha.id));
    }
    expect(partes).toEqual(TODOS);
  });
});
