// Expense records, search and suggestions against the real SQL bridge.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { consulta, executar, lerDespesa, lerItens } from '../data/banco';
import type { Item } from '../data/tipos';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { excluirDespesa, listarDespesas, resumirDespesas, salvarDespesa, sugestoesFornecedor, sugestoesItensDespesa } from './despesas';
import { salvarOrcamento } from './orcamentos';
import { sugestoesDescricao } from '../sales/sugestoesDescricao';

const item = (quantidade: number, descricao: string, valor_unitario: number): Item => ({
  quantidade,
  descricao,
  valor_unitario,
  subtotal: Math.round(quantidade * valor_unitario * 100) / 100,
});

let servidor: ServidorDeTeste;

beforeAll(async () => {
  servidor = await iniciarServidor();
});
afterAll(() => servidor.parar());

async function recomecar() {
  for (const tabela of ['itens_despesa', 'despesas', 'itens_orcamento', 'orcamentos', 'clientes']) {
    await executar(`DELETE FROM ${tabela}`);
  }
  await executar("DELETE FROM sqlite_sequence WHERE name = 'despesas'");
}

const nova = (fornecedor: string, data: string, itens: Item[], observacao = '') =>
  salvarDespesa({ fornecedor, data, observacao, itens });

describe('expense records', () => {
  beforeEach(recomecar);

  it('stores the supplier without surrounding blanks, the rounded total and the items; an edit replaces them', async () => {
    const itens = [item(3, 'Caneta', 0.333), item(2, 'Papel A4', 24.9)];
    const id = await nova('  Papelaria Central \t', '2024-05-01', itens, 'Nota 123');
    expect(await lerDespesa(id)).toMatchObject({
      fornecedor: 'Papelaria Central',
      data: '2024-05-01',
      total: 50.8,
      observacao: 'Nota 123',
    });
    expect((await lerItens('itens_despesa', id)).map((i) => [i.quantidade, i.descricao, i.subtotal])).toEqual([
      [3, 'Caneta', 1],
      [2, 'Papel A4', 49.8],
    ]);

    const editada = { fornecedor: ' Gráfica ', data: '2024-05-02', observacao: '', itens: [item(1, 'Cartões', 80)] };
    expect(await salvarDespesa(editada, id)).toBe(id);
    expect(await lerDespesa(id)).toMatchObject({ fornecedor: 'Gráfica', data: '2024-05-02', total: 80, observacao: '' });
    expect((await lerItens('itens_despesa', id)).map((i) => i.descricao)).toEqual(['Cartões']);
    expect(await consulta('SELECT id FROM despesas')).toHaveLength(1);
  });

  it('a save or a delete that fails half way leaves the database as it was', async () => {
    const id = await nova('Mercado', '2024-05-01', [item(1, 'Café', 20)]);
    await executar(
      "CREATE TRIGGER recusa BEFORE INSERT ON itens_despesa WHEN NEW.descricao = 'proibido' BEGIN SELECT RAISE(ABORT, 'item recusado'); END",
    );
    await executar(
      "CREATE TRIGGER guarda BEFORE DELETE ON despesas BEGIN SELECT RAISE(ABORT, 'exclusão recusada'); END",
    );
    try {
      await expect(nova('Outro', '2024-05-02', [item(1, 'ok', 1), item(1, 'proibido', 1)])).rejects.toThrow('item recusado');
      await expect(
        salvarDespesa({ fornecedor: 'Mudado', data: '2024-06-01', observacao: 'x', itens: [item(1, 'proibido', 1)] }, id),
      ).rejects.toThrow('item recusado');
      await expect(excluirDespesa(id)).rejects.toThrow('exclusão recusada');
    } finally {
      await executar('DROP TRIGGER recusa');
      await executar('DROP TRIGGER guarda');
    }
    expect(await consulta('SELECT id, fornecedor, total FROM despesas')).toEqual([{ id, fornecedor: 'Mercado', total: 20 }]);
    expect((await lerItens('itens_despesa', id)).map((i) => i.descricao)).toEqual(['Café']);

    await excluirDespesa(id);
    expect(await consulta('SELECT id FROM despesas')).toEqual([]);
    expect(await consulta('SELECT id FROM itens_despesa')).toEqual([]);
  });

  it('suggests each supplier once as stored, in binary text order', async () => {
    for (const fornecedor of ['mercado', ' Mercado ', 'Mercado', 'Água Pura', 'Zeta', 'Ágape']) {
      await nova(fornecedor, '2024-05-01', [item(1, 'x', 1)]);
    }
    expect(await sugestoesFornecedor()).toEqual(['Mercado', 'Zeta', 'mercado', 'Ágape', 'Água Pura']);
  });

  it('suggests expense items most used first; sales and quotes never see them, nor they sales and quotes', async () => {
    await nova('A', '2024-05-01', [item(1, 'Café', 1), item(1, 'Açúcar', 1)]);
    await nova('B', '2024-05-02', [item(1, 'Café', 1), item(1, 'café', 1)]);
    await nova('C', '2024-05-03', [item(1, 'Café', 1), item(1, 'Açúcar', 1)]);
    const cliente = Number((await executar("INSERT INTO clientes (nome) VALUES ('Ana')")).lastInsertId);
    await salvarOrcamento({
      cliente_id: cliente,
      data_orcamento: '2024-05-01',
      validade_dias: 15,
      observacao: '',
      itens: [item(1, 'Corte', 30)],
    });
    expect(await sugestoesItensDespesa()).toEqual(['Café', 'Açúcar', 'café']);
    expect(await sugestoesDescricao()).toEqual(['Corte']);
  });

  it('keeps at most 200 item suggestions', async () => {
    await nova('Atacado', '2024-05-01', Array.from({ length: 210 }, (_, n) => item(1, `Produto ${n}`, 1)));
    expect(await sugestoesItensDespesa()).toHaveLength(200);
  });
});

describe('expense list', () => {
  // Read only, so one fixture serves every case. Numbered 1 to 6 in this order.
  beforeAll(async () => {
    await recomecar();
    await nova('Papelaria Central', '2024-05-10', [item(1, 'Caneta azul', 5)], 'Pago no Pix');
    await nova('Mercado São Jorge', '2024-05-12', [item(2, 'Café 500g', 20)]);
    await nova('Posto 3', '2024-05-12', [item(1, 'Gasolina', 200)], 'Viagem a Campinas');
    await nova('Gráfica', '2024-05-13', [item(100, 'Cartão de visita', 0.5)]);
    await nova('Papelaria Central', '2024-04-30', [item(1, 'Papel 100% reciclado', 30)]);
    await nova('Oficina', '2024-05-31', [item(1, 'Troca de óleo', 150)], 'Carro da loja');
  });
  const numeros = async (busca: string, de = '', ate = '') => (await listarDespesas(busca, de, ate)).map((d) => d.id);

  it.each([
    ['', '', '', [6, 4, 3, 2, 1, 5]],
    // The supplier, the observation or an item; never the number (2 and 4 exist).
    ['papelaria', '', '', [1, 5]],
    ['campinas', '', '', [3]],
    ['CAFÉ', '', '', []],
    ['CAFé', '', '', [2]],
    ['2', '', '', []],
    ['4', '', '', []],
    ['3', '', '', [3]],
    ['100', '', '', [5]],
    ['Pap%Central', '', '', [1, 5]],
    ['Ca_é', '', '', [2]],
    [' Óleo ', '', '', []],
    [' óleo ', '', '', [6]],
    // Both bounds included, an empty bound left open.
    ['', '2024-05-12', '2024-05-13', [4, 3, 2]],
    ['', '2024-05-12', '', [6, 4, 3, 2]],
    ['', '', '2024-05-10', [1, 5]],
    ['', '2024-05-11', '2024-05-11', []],
    ['papelaria', '2024-05-01', '', [1]],
  ])('searching %j from %j to %j lists %j', async (busca, de, ate, esperados) => {
    expect(await numeros(busca, de, ate)).toEqual(esperados);
  });

  it('the heading counts and sums what the list holds, and a run of the list keeps its order', async () => {
    for (const [busca, de, ate] of [['', '', ''], ['papelaria', '', ''], ['', '2024-05-12', '']]) {
      const todas = await listarDespesas(busca, de, ate);
      const resumo = await resumirDespesas(busca, de, ate);
      expect(resumo.quantidade).toBe(todas.length);
      expect(resumo.total).toBeCloseTo(todas.reduce((soma, d) => soma + d.total, 0), 9);
    }
    const partes: number[] = [];
    for (let inicio = 0; inicio < 6; inicio += 4) partes.push(...(await listarDespesas('', '', '', { inicio, fim: inicio + 4 })).map((d) => d.id));
    expect(partes).toEqual([6, 4, 3, 2, 1, 5]);
  });
});
