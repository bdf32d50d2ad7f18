import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { consulta, executar, gravarItens } from '../data/banco';
import { iniciarServidor } from '../testes/servidor';
import { gerarParcelas } from './parcelas';
import { gravarParcelas, registrarRecebimento } from './recebimentos';
import {
  descricaoPagamento,
  lerNomeCliente,
  listarVendas,
  resumirVendas,
  rotuloSituacaoVenda,
  situacaoVenda,
  type FiltroSituacao,
  type FiltrosVendas,
} from './vendas';

describe('status of a sale in the list', () => {
  // total, received, late installments → badge.
  it.each([
    ['a sale of total 0', 0, 0, 0, 'quitada', 'Quitada'],
    ['all received but 0.004', 300, 299.996, 0, 'quitada', 'Quitada'],
    ['settled although an installment is stored late', 300, 300, 1, 'quitada', 'Quitada'],
    ['one late installment partly paid', 300, 120, 1, 'vencida', '1 vencida(s)'],
    ['three late installments', 900, 0, 3, 'vencida', '3 vencida(s)'],
    ['open with 0.006 missing', 300, 299.994, 0, 'aberto', 'Em aberto'],
  ] as const)('%s', (_caso, total, pago, vencidas, situacao, rotulo) => {
    const venda = { total, pago, vencidas };
    expect(situacaoVenda(venda)).toBe(situacao);
    expect(rotuloSituacaoVenda(venda)).toBe(rotulo);
  });
});

describe('payment column', () => {
  it.each([
    ['avista', 'Pix', 1, 'À vista · Pix'],
    ['avista', '', 1, 'À vista'],
    ['parcelado', '', 3, '3x'],
    ['parcelado', 'Boleto', 4, '4x · Boleto'],
  ] as const)('%s, "%s", %d installments: %s', (forma_pagamento, meio_pagamento, parcelas, texto) => {
    expect(descricaoPagamento({ forma_pagamento, meio_pagamento, parcelas })).toBe(texto);
  });
});

describe('sales list query', () => {
  let servidor: Awaited<ReturnType<typeof iniciarServidor>>;
  const clientes: Record<string, number> = {};

  async function venda(id: number, cliente: string, data: string, descricao: string, total = 100) {
    await executar("INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento) VALUES ($1, $2, $3, $4, 'parcelado')", [
      id,
      clientes[cliente],
      data,
      total,
    ]);
    await gravarItens('itens_venda', id, [{ quantidade: 1, descricao, valor_unitario: total, subtotal: total }]);
    const plano = gerarParcelas({ forma: 'parcelado', total, dataVenda: data, entrada: 0, parcelas: 2, primeiroVencimento: data });
    await gravarParcelas(id, plano, { clienteId: clientes[cliente], meio: '' });
  }

  beforeAll(async () => {
    servidor = await iniciarServidor();
    for (const nome of ['Ana Souza', 'Bruno 7 Irmãos', 'Çésar']) {
      clientes[nome] = Number((await executar('INSERT INTO clientes (nome) VALUES ($1)', [nome])).lastInsertId);
    }
    await venda(7, 'Ana Souza', '2024-03-01', 'Corte');
    await venda(12, 'Ana Souza', '2024-03-31', 'Escova progressiva');
    await venda(112, 'Çésar', '2024-02-29', 'Kit 7 peças');
    await venda(120, 'Bruno 7 Irmãos', '2024-04-01', 'Pintura');
    await venda(121, 'Çésar', '2024-03-31', 'Pintura', 0);
    // Sale 12: its first installment (due 2024-03-31) half paid, so late from April on.
    await registrarRecebimento({ clienteId: clientes['Ana Souza'], data: '2024-03-31', meio: '', alocacoes: [{ parcelaId: await primeiraParcela(12), valor: 20 }] });
  });

  async function primeiraParcela(vendaId: number): Promise<number> {
    const [linha] = await consulta<{ id: number }>('SELECT id FROM parcelas WHERE venda_id = $1 ORDER BY numero', [vendaId]);
    return linha.id;
  }

  afterAll(async () => {
    await servidor?.parar();
  });

  const todas: FiltrosVendas = { busca: '', de: '', ate: '' };

  it.each<[string, Partial<FiltrosVendas>, number[]]>([
    ['no filter: newest date first, the higher number first on the same date', {}, [120, 121, 12, 7, 112]],
    ['"7": sale 7, the client named with 7 and the item with 7', { busca: '7' }, [120, 7, 112]],
    ['"12": sale 12 only, not 112 or 120', { busca: ' 12 ' }, [12]],
    ['a client name in another letter case', { busca: 'ana souza' }, [12, 7]],
    ['accents must match', { busca: 'Cesar' }, []],
    ['an item description', { busca: 'pintura' }, [120, 121]],
    ['"_" is a wildcard', { busca: 'Pin_ura' }, [120, 121]],
    ['"%" is a wildcard', { busca: 'Pin%ra' }, [120, 121]],
    ['two letters read every sale', { busca: 'ur' }, [120, 121]],
    ['three letters or more come from the index, case ignored for A to Z', { busca: 'PINTURA' }, [120, 121]],
    ['a client by part of the name', { busca: 'souz' }, [12, 7]],
    ['a client name with letters beyond A to Z in their own case', { busca: 'ÇéSAR' }, [121, 112]],
    ['other letters in another case do not match', { busca: 'ÇÉSAR' }, []],
    ['the number alone, long enough for the index', { busca: '120' }, [120]],
    ['a number with a leading zero is not a sale number', { busca: '012' }, []],
    ['three characters across words', { busca: '7 p' }, [112]],
    ['double quotes are searched as typed', { busca: 'Kit "7' }, []],
    ['March, both ends included', { de: '2024-03-01', ate: '2024-03-31' }, [121, 12, 7]],
    ['an open start', { ate: '2024-03-01' }, [7, 112]],
    ['client 0 stands for every client', { clienteId: 0 }, [120, 121, 12, 7, 112]],
  ])('%s', async (_caso, filtros, ids) => {
    const linhas = await listarVendas({ ...todas, ...filtros }, '2024-03-15');
    expect(linhas.map((linha) => linha.id)).toEqual(ids);
    expect((await resumirVendas({ ...todas, ...filtros }, '2024-03-15')).quantidade).toBe(ids.length);
  });

  it("keeps one client's sales and counts late installments on the given day, partly paid ones included", async () => {
    const linhas = await listarVendas({ ...todas, clienteId: clientes['Ana Souza'] }, '2024-04-02');
    expect(linhas.map((linha) => [linha.id, linha.cliente, linha.pago, linha.parcelas, linha.vencidas])).toEqual([
      [12, 'Ana Souza', 20, 2, 1],
      [7, 'Ana Souza', 0, 2, 2],
    ]);
  });

  // On 2024-04-02 every sale has its first installment late but sale 121: its total is 0, so it
  // is settled, and its installments of 0, though stored pending, owe nothing and are never
  // late. Sale 12 received 20.
  it.each<[FiltroSituacao, number[], number, number]>([
    ['', [120, 121, 12, 7, 112], 400, 20],
    ['quitada', [121], 0, 0],
    ['aberto', [120, 12, 7, 112], 400, 20],
    ['vencida', [120, 12, 7, 112], 400, 20],
  ])('situation "%s": the sales, and the heading counts and sums the same ones', async (situacao, ids, total, recebido) => {
    const filtros = { ...todas, situacao };
    expect((await listarVendas(filtros, '2024-04-02')).map((linha) => linha.id)).toEqual(ids);
    expect(await resumirVendas(filtros, '2024-04-02')).toEqual({ quantidade: ids.length, total, recebido });
  });

  it('reads a run of the list in its order, the same rows as the whole list', async () => {
    const todasAsLinhas = (await listarVendas(todas, '2024-03-15')).map((linha) => linha.id);
    const partes = [];
    for (let inicio = 0; inicio < todasAsLinhas.length; inicio += 2) {
      partes.push(...(await listarVendas(todas, '2024-03-15', { inicio, fim: inicio + 2 })).map((linha) => linha.id));
    }
    expect(partes).toEqual(todasAsLinhas);
  });

  it('reads a client name, empty for a client that does not exist', async () => {
    expect(await lerNomeCliente(clientes['Çésar'])).toBe('Çésar');
    expect(await lerNomeCliente(9999)).toBe('');
  });
});
