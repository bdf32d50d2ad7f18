import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { consulta, executar, primeiro, transacao, type Executor } from '../data/banco';
import type { EntradaPlano, Parcela, Valor } from '../data/tipos';
import { textoDoErro } from '../data/textoDoErro';
import { iniciarServidor } from '../testes/servidor';
import { violacoes } from '../testes/invariantes';
import { excluirVenda } from './excluirVenda';
import { gerarParcelas } from './parcelas';
import {
  distribuir,
  estornarRecebimento,
  gravarParcelas,
  parcelasAbertasDoCliente,
  receberDoCliente,
  recebimentosDaVenda,
  recebimentosDoCliente,
  registrarRecebimento,
  sincronizarParcelas,
} from './recebimentos';

let servidor: Awaited<ReturnType<typeof iniciarServidor>>;
beforeAll(async () => {
  servidor = await iniciarServidor();
});
afterAll(async () => {
  await servidor?.parar();
});
afterEach(async () => {
  expect(await violacoes(consulta)).toEqual([]);
});

async function novoCliente(nome = 'Cliente'): Promise<number> {
  return Number((await executar('INSERT INTO clientes (nome) VALUES ($1)', [nome])).lastInsertId);
}

/** A sale whose installments are given as [value, due date]; returns the sale and its installment ids by number. */
async function novaVenda(clienteId: number, parcelas: [number, string][], ex?: Executor) {
  const t = ex ?? { consulta, primeiro, executar };
  const total = parcelas.reduce((s, [v]) => s + v, 0);
  const vendaId = Number(
    (
      await t.executar(
        "INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, '2024-01-01', $2, 'parcelado')",
        [clienteId, total],
      )
    ).lastInsertId,
  );
  const plano: EntradaPlano[] = parcelas.map(([valor, data_vencimento], i) => ({
    numero: i + 1,
    valor,
    data_vencimento,
    data_pagamento: null,
    status: 'pendente',
  }));
  await gravarParcelas(vendaId, plano, { clienteId, meio: '' }, ex);
  const ids = await t.consulta<{ id: number }>('SELECT id FROM parcelas WHERE venda_id = $1 ORDER BY numero', [vendaId]);
  return { vendaId, ids: ids.map((l) => l.id) };
}

async function parcela(id: number): Promise<Parcela | undefined> {
  return primeiro<Parcela>('SELECT * FROM parcelas_saldo WHERE id = $1', [id]);
}

async function resumoParcelas(ids: number[]): Promise<string[]> {
  const linhas = await Promise.all(ids.map(parcela));
  return linhas.map((p) => (p ? `${p.status} ${p.data_pagamento} ${p.pago.toFixed(2)}` : 'ausente'));
}

async function falha(acao: Promise<unknown>): Promise<string> {
  try {
    await acao;
  } catch (erro) {
    return textoDoErro(erro);
  }
  throw new Error('a operação deveria ter falhado');
}

async function contagem(tabela: 'recebimentos' | 'recebimento_parcelas' | 'parcelas'): Promise<number> {
  return Number((await primeiro<{ n: number }>(`SELECT COUNT(*) AS n FROM ${tabela}`))?.n);
}

/**
 * A client owing three installments: sale A number 1 (50.00, due 2024-01-10), sale B number 2
 * (100.00 with 30.00 paid, same due date), sale A number 2 (50.00, due 2024-02-10).
 */
async function clienteComTresAbertas() {
  const clienteId = await novoCliente();
  const a = await novaVenda(clienteId, [
    [50, '2024-01-10'],
    [50, '2024-02-10'],
  ]);
  const b = await novaVenda(clienteId, [
    [100, '2023-12-10'],
    [100, '2024-01-10'],
  ]);
  await registrarRecebimento({ clienteId, data: '2023-12-10', meio: 'Pix', alocacoes: [{ parcelaId: b.ids[0], valor: 100 }] });
  await registrarRecebimento({ clienteId, data: '2024-01-05', meio: 'Pix', alocacoes: [{ parcelaId: b.ids[1], valor: 30 }] });
  return { clienteId, a, b, ordem: [a.ids[0], b.ids[1], a.ids[1]] };
}

describe('receberDoCliente', () => {
  it('lists open installments by due date, then older sale, then number', async () => {
    const { clienteId, ordem } = await clienteComTresAbertas();
    const abertas = await parcelasAbertasDoCliente(clienteId);
    expect(abertas.map((p) => [p.id, p.valor - p.pago, p.total_parcelas])).toEqual([
      [ordem[0], 50, 2],
      [ordem[1], 70, 2],
      [ordem[2], 50, 2],
    ]);
  });

  it.each([
    [100, 100, ['pago 2024-03-01 50.00', 'pendente null 80.00', 'pendente null 0.00'], 50, ['1']],
    [170.004, 170, ['pago 2024-03-01 50.00', 'pago 2024-03-01 100.00', 'pago 2024-03-01 50.00'], 100, ['1', '2']],
  ])('spreads %s oldest first', async (valor, registrado, esperado, abatidoEmA, numerosEmA) => {
    const { clienteId, a, ordem } = await clienteComTresAbertas();
    const id = await receberDoCliente({ clienteId, valor, data: '2024-03-01', meio: 'Dinheiro', observacao: 'balcão' });
    const recebimento = await primeiro<{ valor: number; meio: string; observacao: string }>(
      'SELECT valor, meio, observacao FROM recebimentos WHERE id = $1',
      [id],
    );
    expect(recebimento).toEqual({ valor: registrado, meio: 'Dinheiro', observacao: 'balcão' });
    expect(await resumoParcelas(ordem)).toEqual(esperado);
    const [naVendaA] = await recebimentosDaVenda(a.vendaId);
    expect([naVendaA.id, naVendaA.valor, naVendaA.abatido, naVendaA.parcelas.split(', ').sort()]).toEqual([
      id,
      registrado,
      abatidoEmA,
      numerosEmA,
    ]);
  });

  it.each([
    [170.01, 'O valor informado é maior que o saldo devedor do cliente.'],
    [0, 'Informe um valor maior que zero.'],
    [-10, 'Informe um valor maior que zero.'],
    [0.004, 'Informe um valor maior que zero.'],
  ])('refuses %s and writes nothing', async (valor, mensagem) => {
    const { clienteId, ordem } = await clienteComTresAbertas();
    const antes = [await contagem('recebimentos'), await resumoParcelas(ordem)];
    expect(await falha(receberDoCliente({ clienteId, valor, data: '2024-03-01', meio: '' }))).toBe(mensagem);
    expect([await contagem('recebimentos'), await resumoParcelas(ordem)]).toEqual(antes);
  });

  it('refuses a tiny amount from a client who owes nothing', async () => {
    const clienteId = await novoCliente();
    expect(await falha(receberDoCliente({ clienteId, valor: 0.003, data: '2024-03-01', meio: '' }))).toBe(
      'Informe um valor maior que zero.',
    );
  });
});

describe('distribuir', () => {
  it.each([
    [100, [], []],
    [
      120,
      [
        { id: 1, valor: 50, pago: 0 },
        { id: 2, valor: 100, pago: 30.004 },
        { id: 3, valor: 10, pago: 0 },
      ],
      [
        { parcelaId: 1, valor: 50 },
        { parcelaId: 2, valor: 70 },
      ],
    ],
    [500, [{ id: 7, valor: 20.005, pago: 0 }], [{ parcelaId: 7, valor: 20.01 }]],
  ])('%s over %j', (valor, parcelas, esperado) => {
    expect(distribuir(valor, parcelas)).toEqual(esperado);
  });
});

describe('partial receipts', () => {
  it('pays on the latest receipt date and reopens when a receipt is undone', async () => {
    const clienteId = await novoCliente();
    const { ids } = await novaVenda(clienteId, [[100, '2024-05-20']]);
    await registrarRecebimento({ clienteId, data: '2024-05-10', meio: '', alocacoes: [{ parcelaId: ids[0], valor: 40 }] });
    expect(await resumoParcelas(ids)).toEqual(['pendente null 40.00']);
    const segundo = await registrarRecebimento({
      clienteId,
      data: '2024-05-01',
      meio: '',
      alocacoes: [{ parcelaId: ids[0], valor: 60 }],
    });
    expect(await resumoParcelas(ids)).toEqual(['pago 2024-05-10 100.00']);
    await estornarRecebimento(segundo);
    expect(await resumoParcelas(ids)).toEqual(['pendente null 40.00']);
    expect(await primeiro('SELECT id FROM recebimentos WHERE id = $1', [segundo])).toBeUndefined();
  });

  it('rounds allocations and drops those that round to nothing', async () => {
    const clienteId = await novoCliente();
    const { ids } = await novaVenda(clienteId, [
      [50, '2024-05-20'],
      [50, '2024-06-20'],
    ]);
    const id = await registrarRecebimento({
      clienteId,
      data: '2024-05-10',
      meio: '',
      alocacoes: [
        { parcelaId: ids[0], valor: 10.004 },
        { parcelaId: ids[1], valor: 0.004 },
      ],
    });
    expect(await consulta('SELECT parcela_id, valor FROM recebimento_parcelas WHERE recebimento_id = $1', [id])).toEqual([
      { parcela_id: ids[0], valor: 10 },
    ]);
    expect((await primeiro<{ valor: number }>('SELECT valor FROM recebimentos WHERE id = $1', [id]))?.valor).toBe(10);
  });
});

describe('sincronizarParcelas', () => {
  it('follows value changes and updates each existing installment once, in order of first appearance', async () => {
    const clienteId = await novoCliente();
    const { ids } = await novaVenda(clienteId, [
      [100, '2024-05-20'],
      [50, '2024-06-20'],
      [0, '2024-07-20'],
    ]);
    await registrarRecebimento({ clienteId, data: '2024-05-10', meio: '', alocacoes: [{ parcelaId: ids[0], valor: 40 }] });
    await registrarRecebimento({
      clienteId,
      data: '2024-05-01',
      meio: '',
      alocacoes: [
        { parcelaId: ids[0], valor: 30 },
        { parcelaId: ids[1], valor: 50 },
      ],
    });
    const atualizadas: Valor[] = [];
    await transacao(async (ex) => {
      await ex.executar('UPDATE parcelas SET valor = $1 WHERE id = $2', [70.004, ids[0]]);
      await ex.executar('UPDATE parcelas SET valor = $1 WHERE id = $2', [50.01, ids[1]]);
      await sincronizarParcelas([ids[2], ids[0], 987654, ids[2], ids[1], ids[0]], {
        ...ex,
        executar: (sql, valores) => {
          atualizadas.push(valores?.[2] ?? null);
          return ex.executar(sql, valores);
        },
      });
    });
    expect(atualizadas).toEqual([ids[2], ids[0], ids[1]]);
    expect(await resumoParcelas(ids)).toEqual(['pago 2024-05-10 70.00', 'pendente null 50.00', 'pago null 0.00']);
  });
});

describe('a receipt shared by two sales', () => {
  // 150.00 paying sale A's 100.00 and sale B's 50.00 in full.
  async function compartilhado() {
    const clienteId = await novoCliente();
    const a = await novaVenda(clienteId, [[100, '2024-04-10']]);
    const b = await novaVenda(clienteId, [[50, '2024-04-10']]);
    const recebimentoId = await registrarRecebimento({
      clienteId,
      data: '2024-04-01',
      meio: 'Pix',
      alocacoes: [
        { parcelaId: a.ids[0], valor: 100 },
        { parcelaId: b.ids[0], valor: 50 },
      ],
    });
    await executar("INSERT INTO orcamentos (cliente_id, data_orcamento, venda_id) VALUES ($1, '2024-01-01', $2)", [
      clienteId,
      a.vendaId,
    ]);
    return { clienteId, a, b, recebimentoId };
  }

  it('is listed on each sale with the part it paid there', async () => {
    const { a, recebimentoId } = await compartilhado();
    expect(await recebimentosDaVenda(a.vendaId)).toMatchObject([
      { id: recebimentoId, valor: 150, abatido: 100, parcelas: '1', cliente: 'Cliente' },
    ]);
  });

  it.each([
    ['recalculating sale A', (a: number, clienteId: number) => gravarParcelas(a, gerarParcelas(planoDe(200)), { clienteId, meio: '' })],
    ['deleting sale A', (a: number) => excluirVenda(a)],
  ])('%s leaves it at 50.00 on sale B only', async (_caso, acao) => {
    const { clienteId, a, b, recebimentoId } = await compartilhado();
    await acao(a.vendaId, clienteId);
    expect(await consulta('SELECT parcela_id, valor FROM recebimento_parcelas WHERE recebimento_id = $1', [recebimentoId])).toEqual([
      { parcela_id: b.ids[0], valor: 50 },
    ]);
    expect((await primeiro<{ valor: number }>('SELECT valor FROM recebimentos WHERE id = $1', [recebimentoId]))?.valor).toBe(50);
    expect(await resumoParcelas(b.ids)).toEqual(['pago 2024-04-01 50.00']);
  });

  it('deleting sale A removes its rows and reopens the quote made into it', async () => {
    const { clienteId, a } = await compartilhado();
    await executar("INSERT INTO itens_venda (venda_id, quantidade, descricao, valor_unitario, subtotal) VALUES ($1, 1, 'x', 100, 100)", [
      a.vendaId,
    ]);
    await excluirVenda(a.vendaId);
    for (const tabela of ['vendas WHERE id', 'parcelas WHERE venda_id', 'itens_venda WHERE venda_id', 'orcamentos WHERE venda_id']) {
      expect(await consulta(`SELECT * FROM ${tabela} = $1`, [a.vendaId])).toEqual([]);
    }
    expect(await consulta('SELECT venda_id FROM orcamentos WHERE cliente_id = $1', [clienteId])).toEqual([{ venda_id: null }]);
  });

  it('undone from sale A, it goes whole and reopens sale B too', async () => {
    const { a, b, recebimentoId } = await compartilhado();
    await estornarRecebimento(recebimentoId);
    expect(await resumoParcelas([a.ids[0], b.ids[0]])).toEqual(['pendente null 0.00', 'pendente null 0.00']);
  });

  it('a receipt that paid only the recalculated sale disappears', async () => {
    const clienteId = await novoCliente();
    const a = await novaVenda(clienteId, [[100, '2024-04-10']]);
    const id = await registrarRecebimento({ clienteId, data: '2024-04-01', meio: '', alocacoes: [{ parcelaId: a.ids[0], valor: 60 }] });
    await gravarParcelas(a.vendaId, gerarParcelas(planoDe(100)), { clienteId, meio: '' });
    expect(await primeiro('SELECT id FROM recebimentos WHERE id = $1', [id])).toBeUndefined();
  });
});

function planoDe(total: number) {
  return {
    forma: 'parcelado' as const,
    total,
    dataVenda: '2024-01-10',
    entrada: 20,
    parcelas: 2,
    primeiroVencimento: '2024-02-10',
  };
}

describe('gravarParcelas', () => {
  it('pays the down payment by a receipt dated on the sale', async () => {
    const clienteId = await novoCliente();
    const { vendaId } = await novaVenda(clienteId, []);
    await gravarParcelas(vendaId, gerarParcelas(planoDe(100)), { clienteId, meio: 'Pix' });
    expect(await consulta('SELECT numero, valor, status, data_pagamento, pago FROM parcelas_saldo WHERE venda_id = $1 ORDER BY numero', [vendaId])).toEqual([
      { numero: 1, valor: 20, status: 'pago', data_pagamento: '2024-01-10', pago: 20 },
      { numero: 2, valor: 40, status: 'pendente', data_pagamento: null, pago: 0 },
      { numero: 3, valor: 40, status: 'pendente', data_pagamento: null, pago: 0 },
    ]);
    expect(await recebimentosDoCliente(clienteId)).toMatchObject([{ valor: 20, meio: 'Pix', data: '2024-01-10', observacao: '' }]);
  });

  it('dates a paid entry’s receipt on its payment date, else on its due date', async () => {
    const clienteId = await novoCliente();
    const { vendaId } = await novaVenda(clienteId, []);
    await gravarParcelas(
      vendaId,
      [
        { numero: 1, valor: 10, data_vencimento: '2024-01-10', data_pagamento: '2024-01-12', status: 'pago' },
        { numero: 2, valor: 5, data_vencimento: '2024-02-10', data_pagamento: null, status: 'pago' },
      ],
      { clienteId, meio: 'Cartão' },
    );
    const ids = await consulta<{ id: number }>('SELECT id FROM parcelas WHERE venda_id = $1 ORDER BY numero', [vendaId]);
    expect(await resumoParcelas(ids.map((l) => l.id))).toEqual(['pago 2024-01-12 10.00', 'pago 2024-02-10 5.00']);
    expect((await recebimentosDoCliente(clienteId)).map((r) => [r.data, r.valor, r.meio])).toEqual([
      ['2024-02-10', 5, 'Cartão'],
      ['2024-01-12', 10, 'Cartão'],
    ]);
  });

  it('stores a zero total as one pending installment of 0 without a receipt', async () => {
    const clienteId = await novoCliente();
    const { vendaId } = await novaVenda(clienteId, []);
    await gravarParcelas(vendaId, gerarParcelas({ ...planoDe(0), entrada: 0 }), { clienteId, meio: 'Pix' });
    expect(await consulta('SELECT numero, valor, status, data_pagamento FROM parcelas WHERE venda_id = $1', [vendaId])).toEqual([
      { numero: 1, valor: 0, status: 'pendente', data_pagamento: null },
    ]);
    expect(await recebimentosDoCliente(clienteId)).toEqual([]);
  });
});

describe('all or nothing', () => {
  it('a receipt whose second allocation points nowhere leaves no trace', async () => {
    const clienteId = await novoCliente();
    const { ids } = await novaVenda(clienteId, [[100, '2024-04-10']]);
    const antes = await contagem('recebimentos');
    const texto = await falha(
      registrarRecebimento({
        clienteId,
        data: '2024-04-01',
        meio: '',
        alocacoes: [
          { parcelaId: ids[0], valor: 100 },
          { parcelaId: 987654, valor: 1 },
        ],
      }),
    );
    expect(texto).toMatch(/FOREIGN KEY/);
    expect(await contagem('recebimentos')).toBe(antes);
    expect(await resumoParcelas(ids)).toEqual(['pendente null 0.00']);
  });

  it('a plan that fails half-way keeps the old plan and the shared receipts whole', async () => {
    const clienteId = await novoCliente();
    const a = await novaVenda(clienteId, [[100, '2024-04-10']]);
    const b = await novaVenda(clienteId, [[50, '2024-04-10']]);
    await registrarRecebimento({
      clienteId,
      data: '2024-04-01',
      meio: '',
      alocacoes: [
        { parcelaId: a.ids[0], valor: 100 },
        { parcelaId: b.ids[0], valor: 50 },
      ],
    });
    const foto = () => consulta('SELECT r.id, r.valor, rp.parcela_id, rp.valor AS parte FROM recebimentos r JOIN recebimento_parcelas rp ON rp.recebimento_id = r.id ORDER BY rp.id');
    const antes = [await foto(), await resumoParcelas([...a.ids, ...b.ids])];
    const quebrado = [...gerarParcelas(planoDe(100)), { numero: 4, valor: null as unknown as number, data_vencimento: '2024-05-10', data_pagamento: null, status: 'pendente' as const }];
    expect(await falha(gravarParcelas(a.vendaId, quebrado, { clienteId, meio: '' }))).toMatch(/NOT NULL/);
    expect([await foto(), await resumoParcelas([...a.ids, ...b.ids])]).toEqual(antes);
  });

  it('runs inside the caller’s transaction and goes with it', async () => {
    const clienteId = await novoCliente();
    const vendas = await contagem('parcelas');
    const texto = await falha(
      transacao(async (ex) => {
        const { vendaId } = await novaVenda(clienteId, [], ex);
        await gravarParcelas(vendaId, gerarParcelas(planoDe(100)), { clienteId, meio: '' }, ex);
        throw 'o formulário desistiu';
      }),
    );
    expect(texto).toBe('o formulário desistiu');
    expect(await contagem('parcelas')).toBe(vendas);
    expect(await recebimentosDoCliente(clienteId)).toEqual([]);
  });
});
