import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { consulta, executar, gravarItens, lerItens, lerParcelas, lerVenda, primeiro } from '../data/banco';
import { textoDoErro } from '../data/textoDoErro';
import type { Item } from '../data/tipos';
import { violacoes } from '../testes/invariantes';
import { iniciarServidor } from '../testes/servidor';
import { registrarRecebimento } from './recebimentos';
import { impedimentoDaVenda, salvarVenda, type PedidoVenda } from './salvarVenda';
import { lerTermos } from './termosVenda';

let servidor: Awaited<ReturnType<typeof iniciarServidor>>;
let clienteId: number;

beforeAll(async () => {
  servidor = await iniciarServidor();
  clienteId = Number((await executar("INSERT INTO clientes (nome) VALUES ('Oficina Três Irmãos')")).lastInsertId);
});
afterAll(async () => {
  await servidor?.parar();
});
afterEach(async () => {
  expect(await violacoes(consulta)).toEqual([]);
});

function item(valor: number, descricao = 'Serviço'): Item {
  return { quantidade: 1, descricao, valor_unitario: valor, subtotal: valor };
}

function pedido(mudancas: Partial<PedidoVenda> = {}): PedidoVenda {
  return {
    clienteId,
    dataVenda: '2024-03-05',
    itens: [item(150)],
    forma: 'avista',
    meio: 'Pix',
    observacao: '',
    entrada: 0,
    parcelas: 2,
    primeiroVencimento: '2024-04-05',
    recalcular: false,
    ...mudancas,
  };
}

async function parcelasDe(vendaId: number): Promise<string[]> {
  return (await lerParcelas(vendaId)).map((p) => `${p.numero} ${p.valor} ${p.data_vencimento} ${p.status} ${p.data_pagamento} pago ${p.pago}`);
}

async function recebimentosDe(vendaId: number): Promise<string[]> {
  const linhas = await consulta<{ data: string; valor: number; meio: string; numero: number }>(
    'SELECT r.data, r.valor, r.meio, p.numero FROM recebimentos r JOIN recebimento_parcelas rp ON rp.recebimento_id = r.id JOIN parcelas p ON p.id = rp.parcela_id WHERE p.venda_id = $1 ORDER BY r.id',
    [vendaId],
  );
  return linhas.map((r) => `${r.data} ${r.valor} ${r.meio} → ${r.numero}`);
}

/** Every row a save could touch, to compare before and after. */
async function fotografia() {
  const tabelas = ['vendas', 'itens_venda', 'parcelas', 'recebimentos', 'recebimento_parcelas', 'orcamentos'];
  return Promise.all(tabelas.map((tabela) => consulta(`SELECT * FROM ${tabela} ORDER BY id`)));
}

async function falha(acao: Promise<unknown>): Promise<string> {
  try {
    await acao;
  } catch (erro) {
    return textoDoErro(erro);
  }
  throw new Error('a gravação deveria ter falhado');
}

describe('recording a new sale', () => {
  it('a cash sale of 150.00: one installment due and paid on the sale date by one receipt with the means', async () => {
    const id = await salvarVenda(pedido());
    expect(await lerVenda(id)).toMatchObject({ total: 150, forma_pagamento: 'avista', meio_pagamento: 'Pix', orcamento_id: null });
    expect(await parcelasDe(id)).toEqual(['1 150 2024-03-05 pago 2024-03-05 pago 150']);
    expect(await recebimentosDe(id)).toEqual(['2024-03-05 150 Pix → 1']);
  });

  it('1000.00 with 100.00 down and three installments: a receipt for the down payment only', async () => {
    const id = await salvarVenda(pedido({ itens: [item(600), item(400)], forma: 'parcelado', meio: '', entrada: 100, parcelas: 3 }));
    expect(await parcelasDe(id)).toEqual([
      '1 100 2024-03-05 pago 2024-03-05 pago 100',
      '2 300 2024-04-05 pendente null pago 0',
      '3 300 2024-05-05 pendente null pago 0',
      '4 300 2024-06-05 pendente null pago 0',
    ]);
    expect(await recebimentosDe(id)).toEqual(['2024-03-05 100  → 1']);
    expect((await lerItens('itens_venda', id)).map((i) => i.subtotal)).toEqual([600, 400]);
  });

  it('from a quote: the sale keeps the quote and the quote points to the sale', async () => {
    const orcamentoId = Number(
      (await executar("INSERT INTO orcamentos (cliente_id, data_orcamento, validade_dias, total) VALUES ($1, '2024-03-01', 10, 150)", [clienteId]))
        .lastInsertId,
    );
    const id = await salvarVenda(pedido({ orcamentoId }));
    expect((await lerVenda(id))?.orcamento_id).toBe(orcamentoId);
    expect((await primeiro<{ venda_id: number }>('SELECT venda_id FROM orcamentos WHERE id = $1', [orcamentoId]))?.venda_id).toBe(id);
  });
});

describe('changing a stored sale', () => {
  async function vendaComPagamento() {
    const id = await salvarVenda(pedido({ itens: [item(1000)], forma: 'parcelado', meio: 'Pix', entrada: 100, parcelas: 3 }));
    const segunda = (await lerParcelas(id))[1];
    await registrarRecebimento({ clienteId, data: '2024-04-02', meio: 'Dinheiro', alocacoes: [{ parcelaId: segunda.id, valor: 300 }] });
    return id;
  }

  it('after 300.00 received on installment 2, announces 300.00 undone and recalculating leaves one receipt of 100.00', async () => {
    const id = await vendaComPagamento();
    const venda = (await lerVenda(id))!;
    expect(lerTermos(venda, await lerParcelas(id))).toEqual({ entrada: 100, parcelas: 3, primeiroVencimento: '2024-04-05', valorDesfeito: 300 });

    await salvarVenda(pedido({ id, itens: [item(1000)], forma: 'parcelado', meio: 'Pix', entrada: 100, parcelas: 3, recalcular: true }));
    expect(await recebimentosDe(id)).toEqual(['2024-03-05 100 Pix → 1']);
    expect((await parcelasDe(id)).slice(1).every((linha) => linha.includes('pendente null pago 0'))).toBe(true);
  });

  it('without recalculation changes the row and the items and leaves installments and receipts exactly as they were', async () => {
    const id = await vendaComPagamento();
    const plano = await consulta('SELECT * FROM parcelas WHERE venda_id = $1 ORDER BY id', [id]);
    const recebimentos = await recebimentosDe(id);
    await salvarVenda(pedido({ id, itens: [item(900), item(150, 'Pintura')], forma: 'parcelado', meio: 'Boleto', observacao: 'Nova nota.', entrada: 100, parcelas: 3 }));
    expect(await lerVenda(id)).toMatchObject({ total: 1050, meio_pagamento: 'Boleto', observacao: 'Nova nota.' });
    expect((await lerItens('itens_venda', id)).map((i) => i.descricao)).toEqual(['Serviço', 'Pintura']);
    expect(await consulta('SELECT * FROM parcelas WHERE venda_id = $1 ORDER BY id', [id])).toEqual(plano);
    expect(await recebimentosDe(id)).toEqual(recebimentos);
  });

  it('a sale changed from installments to cash is paid whole by a fresh receipt', async () => {
    const id = await vendaComPagamento();
    await salvarVenda(pedido({ id, itens: [item(1000)], forma: 'avista', meio: 'Dinheiro', recalcular: true }));
    expect(await parcelasDe(id)).toEqual(['1 1000 2024-03-05 pago 2024-03-05 pago 1000']);
    expect(await recebimentosDe(id)).toEqual(['2024-03-05 1000 Dinheiro → 1']);
  });
});

describe('all or nothing', () => {
  // A description of null breaks the items' NOT NULL rule after the sale row, and for a new
  // sale from a quote the quote's link, were already written.
  const quebrado = [item(100), { ...item(50), descricao: null as unknown as string }];

  it('a new sale from a quote that fails at its items leaves no sale, no plan, no receipt and the quote open', async () => {
    const orcamentoId = Number(
      (await executar("INSERT INTO orcamentos (cliente_id, data_orcamento, validade_dias, total) VALUES ($1, '2024-03-01', 10, 150)", [clienteId]))
        .lastInsertId,
    );
    const antes = await fotografia();
    expect(await falha(salvarVenda(pedido({ orcamentoId, itens: quebrado })))).toMatch(/NOT NULL/);
    expect(await fotografia()).toEqual(antes);
  });

  it('a change that fails at its items leaves the row, the items, the plan and the receipts of before', async () => {
    const id = await salvarVenda(pedido({ itens: [item(300)], forma: 'parcelado', parcelas: 3 }));
    await gravarItens('itens_venda', id, [item(300, 'Original')]);
    const antes = await fotografia();
    expect(await falha(salvarVenda(pedido({ id, itens: quebrado, forma: 'avista', recalcular: true })))).toMatch(/NOT NULL/);
    expect(await fotografia()).toEqual(antes);
  });
});

describe('checks before anything is written', () => {
  it.each([
    ['no client', { clienteId: 0 }, 'Selecione o cliente.'],
    ['no items', { itens: [] }, 'Adicione pelo menos um item.'],
    ['a down payment equal to the total', { forma: 'parcelado' as const, entrada: 150 }, 'A entrada não pode ser igual ou maior que o total. Use “À vista”.'],
    ['a down payment above the total', { forma: 'parcelado' as const, entrada: 200 }, 'A entrada não pode ser igual ou maior que o total. Use “À vista”.'],
    ['a down payment a fraction of a cent below the total', { forma: 'parcelado' as const, entrada: 149.996 }, 'A entrada não pode ser igual ou maior que o total. Use “À vista”.'],
    ['a down payment equal to the total of a cash sale', { entrada: 150 }, undefined],
    ['a down payment below the total', { forma: 'parcelado' as const, entrada: 149.99 }, undefined],
  ])('%s', (_caso, mudancas, aviso) => {
    expect(impedimentoDaVenda(pedido(mudancas))).toBe(aviso);
  });
});
