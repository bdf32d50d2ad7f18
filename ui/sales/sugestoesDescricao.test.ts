// Against the real SQL bridge: what the item editor offers while a description is typed.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { executar, gravarItens } from '../data/banco';
import type { Item } from '../data/tipos';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { sugestoesDescricao } from './sugestoesDescricao';

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
});
afterAll(() => servidor.parar());

const itens = (...descricoes: string[]): Item[] =>
  descricoes.map((descricao) => ({ quantidade: 1, descricao, valor_unitario: 1, subtotal: 1 }));

describe('sugestoesDescricao', () => {
  it('ranks descriptions of sale and quote items together, most used first, exactly as stored; expenses do not count', async () => {
    expect(await sugestoesDescricao()).toEqual([]);
    const cliente = Number((await executar("INSERT INTO clientes (nome) VALUES ('Ana')")).lastInsertId);
    const venda = Number(
      (await executar("INSERT INTO vendas (cliente_id, data_venda) VALUES ($1, '2024-05-01')", [cliente])).lastInsertId,
    );
    const orcamento = Number(
      (await executar("INSERT INTO orcamentos (cliente_id, data_orcamento) VALUES ($1, '2024-05-01')", [cliente]))
        .lastInsertId,
    );
    const despesa = Number(
      (await executar("INSERT INTO despesas (fornecedor, data) VALUES ('Atacado', '2024-05-01')")).lastInsertId,
    );
    await gravarItens('itens_venda', venda, itens('Escova', 'Corte', 'corte', 'Escova'));
    await gravarItens('itens_orcamento', orcamento, itens('Corte', 'Corte', 'Hidratação'));
    await gravarItens('itens_despesa', despesa, itens('Shampoo', 'Shampoo', 'Shampoo', 'Shampoo'));

    const sugestoes = await sugestoesDescricao();
    expect(sugestoes.slice(0, 2)).toEqual(['Corte', 'Escova']);
    expect([...sugestoes.slice(2)].sort()).toEqual(['Hidratação', 'corte']);
  });

  it('offers at most 200 descriptions', async () => {
    const id = Number((await executar("INSERT INTO clientes (nome) VALUES ('Bia')")).lastInsertId);
    const venda = Number(
      (await executar("INSERT INTO vendas (cliente_id, data_venda) VALUES ($1, '2024-05-02')", [id])).lastInsertId,
    );
    await gravarItens('itens_venda', venda, itens(...Array.from({ length: 250 }, (_, i) => `Peça ${i}`)));
    expect(await sugestoesDescricao()).toHaveLength(200);
  });
});
