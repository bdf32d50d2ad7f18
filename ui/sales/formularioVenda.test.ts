import { describe, expect, it } from 'vitest';
import type { ItemGravado, Orcamento, Parcela, Venda } from '../data/tipos';
import { AVISO_PARCELAS } from './termosVenda';
import {
  formularioDaVenda,
  formularioDoOrcamento,
  formularioVazio,
  impedimentoDoFormulario,
  mudarFormulario,
  parcelasValidas,
  pedidoDoFormulario,
  resumoDoFormulario,
  type EstadoFormulario,
  type MudancaFormulario,
} from './formularioVenda';

const HOJE = '2024-03-31';

const VENDA: Venda = {
  id: 9,
  cliente_id: 4,
  data_venda: '2024-03-05',
  total: 1000,
  forma_pagamento: 'parcelado',
  meio_pagamento: 'Cartão de crédito',
  observacao: 'Portão azul.',
  orcamento_id: null,
  criado_em: '2024-03-05 10:00:00',
  cliente: 'Oficina Três Irmãos',
};

function itemGravado(id: number, valor: number): ItemGravado {
  return { id, venda_id: 9, quantidade: 1, descricao: `Serviço ${id}`, valor_unitario: valor, subtotal: valor };
}

function parcela(numero: number, valor: number, data_vencimento: string, pago: number): Parcela {
  const quitada = pago >= valor;
  return { id: 100 + numero, venda_id: 9, numero, valor, data_vencimento, pago, status: quitada ? 'pago' : 'pendente', data_pagamento: quitada ? data_vencimento : null };
}

const PARCELAS = [parcela(1, 100, '2024-03-05', 100), parcela(2, 300, '2024-04-05', 300), parcela(3, 300, '2024-05-05', 0), parcela(4, 300, '2024-06-05', 0)];
const ITENS = [itemGravado(1, 600), itemGravado(2, 400)];

function editando(): EstadoFormulario {
  return formularioDaVenda(formularioVazio(HOJE), VENDA, ITENS, PARCELAS);
}

describe('a stored sale read into the form', () => {
  it('takes the sale, its items without ids, the recognised down payment and what a recalculation undoes', () => {
    expect(editando()).toEqual({
      clienteId: 4,
      dataVenda: '2024-03-05',
      itens: [
        { quantidade: 1, descricao: 'Serviço 1', valor_unitario: 600, subtotal: 600 },
        { quantidade: 1, descricao: 'Serviço 2', valor_unitario: 400, subtotal: 400 },
      ],
      forma: 'parcelado',
      meio: 'Cartão de crédito',
      entrada: 100,
      parcelas: '3',
      primeiroVencimento: '2024-04-05',
      observacao: 'Portão azul.',
      gravado: { total: 1000, valorDesfeito: 300 },
      recalcular: false,
    });
  });

  it('comes ticked when the stored total no longer matches its items', () => {
    expect(formularioDaVenda(formularioVazio(HOJE), { ...VENDA, total: 990 }, ITENS, PARCELAS).recalcular).toBe(true);
  });

  it('keeps the default first due date when only a down payment is stored', () => {
    const soEntrada = formularioDaVenda(formularioVazio(HOJE), { ...VENDA, total: 100 }, [itemGravado(1, 100)], [parcela(1, 100, '2024-03-05', 100)]);
    expect(soEntrada).toMatchObject({ entrada: 100, parcelas: '1', primeiroVencimento: '2024-04-30' });
  });
});

describe('automatic ticking of "Recalcular parcelas ao salvar" while editing', () => {
  const outroPreco = [ITENS[0], { ...ITENS[1], valor_unitario: 450, subtotal: 450 }];
  const mesmoTotal = [
    { ...ITENS[0], valor_unitario: 500, subtotal: 500 },
    { ...ITENS[1], valor_unitario: 500, subtotal: 500 },
  ];
  it.each<[string, MudancaFormulario, boolean]>([
    ['form of payment', { forma: 'avista' }, true],
    ['down payment', { entrada: 150 }, true],
    ['installment count', { parcelas: '4' }, true],
    ['installment count cleared while typing', { parcelas: '' }, true],
    ['first due date', { primeiroVencimento: '2024-04-10' }, true],
    ['an item price, so the total moves', { itens: outroPreco }, true],
    ['a total noise below 0.001 away', { itens: [ITENS[0], { ...ITENS[1], subtotal: 400.0004 }] }, false],
    ['items changed but the same total', { itens: mesmoTotal }, false],
    ['client', { clienteId: 7 }, false],
    ['sale date', { dataVenda: '2024-03-06' }, false],
    ['means', { meio: 'Dinheiro' }, false],
    ['note', { observacao: 'Outra.' }, false],
    ['a term set to the value it already had', { forma: 'parcelado', entrada: 100 }, false],
  ])('changing the %s ticks it: %s', (_campo, mudanca, marcado) => {
    expect(mudarFormulario(editando(), mudanca).recalcular).toBe(marcado);
  });

  it('lets the user untick it after an automatic tick, and a later note change leaves it unticked', () => {
    let estado = mudarFormulario(editando(), { forma: 'avista' });
    estado = mudarFormulario(estado, { recalcular: false });
    expect(estado.recalcular).toBe(false);
    expect(mudarFormulario(estado, { observacao: 'Nova.' }).recalcular).toBe(false);
    expect(mudarFormulario(estado, { parcelas: '5' }).recalcular).toBe(true);
  });

  it('never unticks by itself when the total comes back to the stored one', () => {
    const mudou = mudarFormulario(editando(), { itens: [ITENS[0], { ...ITENS[1], valor_unitario: 450, subtotal: 450 }] });
    expect(mudarFormulario(mudou, { itens: ITENS }).recalcular).toBe(true);
  });

  it('has no effect on a new sale, which always gets its plan', () => {
    const nova = formularioVazio(HOJE);
    expect(mudarFormulario({ ...nova, recalcular: true }, { forma: 'parcelado' }).recalcular).toBe(true);
    expect(mudarFormulario(nova, { observacao: 'x' })).toEqual({ ...nova, observacao: 'x' });
  });
});

describe('a new sale', () => {
  it('starts today, cash, Pix, two installments a month from now', () => {
    expect(formularioVazio('2024-01-31')).toEqual({
      clienteId: 0,
      dataVenda: '2024-01-31',
      itens: [],
      forma: 'avista',
      meio: 'Pix',
      entrada: 0,
      parcelas: '2',
      primeiroVencimento: '2024-02-29',
      observacao: '',
      recalcular: true,
    });
  });

  it('from a quote takes its client, items without ids and note, and keeps date and terms', () => {
    const orcamento: Orcamento = { id: 3, cliente_id: 5, data_orcamento: '2024-02-01', validade_dias: 15, total: 30, observacao: 'Entrega sábado.', venda_id: null, criado_em: '', cliente: 'Maria' };
    const itens: ItemGravado[] = [{ id: 8, orcamento_id: 3, quantidade: 3, descricao: 'Caixa', valor_unitario: 10, subtotal: 30 }];
    const vazio = formularioVazio(HOJE);
    expect(formularioDoOrcamento(vazio, orcamento, itens)).toEqual({
      ...vazio,
      clienteId: 5,
      itens: [{ quantidade: 3, descricao: 'Caixa', valor_unitario: 10, subtotal: 30 }],
      observacao: 'Entrega sábado.',
    });
  });
});

describe('what is saved', () => {
  it.each([
    ['avista', '', true],
    ['parcelado', '3', true],
    ['parcelado', '0', false],
    ['parcelado', '2.5', false],
    ['parcelado', '121', false],
  ] as const)('%s with count "%s" may be saved: %s', (forma, parcelas, valido) => {
    expect(parcelasValidas({ forma, parcelas })).toBe(valido);
  });

  it('a sale being edited never carries the quote it might have been opened with', () => {
    const pedido = pedidoDoFormulario(editando(), { id: 9, orcamentoId: 3 });
    expect(pedido).toMatchObject({ id: 9, orcamentoId: undefined, parcelas: 3, entrada: 100, recalcular: false });
    expect(pedidoDoFormulario(formularioVazio(HOJE), { orcamentoId: 3 })).toMatchObject({ id: undefined, orcamentoId: 3, parcelas: 2 });
  });
});

describe('saving refused with a notice', () => {
  const pronto = (mudanca: MudancaFormulario): EstadoFormulario =>
    mudarFormulario(
      { ...formularioVazio(HOJE), clienteId: 4, itens: [{ quantidade: 1, descricao: 'Serviço', valor_unitario: 300, subtotal: 300 }] },
      mudanca,
    );

  it.each([
    ['parcelado', '2.0', AVISO_PARCELAS],
    ['parcelado', '1e1', AVISO_PARCELAS],
    ['parcelado', '2.5', AVISO_PARCELAS],
    ['parcelado', '0', AVISO_PARCELAS],
    ['parcelado', '121', AVISO_PARCELAS],
    ['parcelado', '', AVISO_PARCELAS],
    ['parcelado', '3', undefined],
    ['avista', '1e1', undefined],
  ] as const)('%s with count %j: %s', (forma, parcelas, aviso) => {
    const estado = pronto({ forma, parcelas });
    expect(impedimentoDoFormulario(estado, pedidoDoFormulario(estado, {}))).toBe(aviso);
  });

  it('the checks of client, items and down payment come first', () => {
    const semCliente = pronto({ forma: 'parcelado', parcelas: '1e1', clienteId: 0 });
    expect(impedimentoDoFormulario(semCliente, pedidoDoFormulario(semCliente, {}))).toBe('Selecione o cliente.');
  });
});

describe('the plan preview', () => {
  const venda = (mudanca: MudancaFormulario): EstadoFormulario =>
    mudarFormulario({ ...formularioVazio(HOJE), itens: [{ quantidade: 1, descricao: 'Serviço', valor_unitario: 300, subtotal: 300 }] }, mudanca);
  const detalhes = (estado: EstadoFormulario) => resumoDoFormulario(estado, pedidoDoFormulario(estado, {})).map((l) => l.detalhe);

  it.each([
    ['no first due date', { forma: 'parcelado', parcelas: '3', primeiroVencimento: '' }, []],
    ['no sale date', { forma: 'parcelado', parcelas: '3', dataVenda: '' }, []],
    ['a count that is not whole', { forma: 'parcelado', parcelas: '2.0' }, []],
    ['a first due date', { forma: 'parcelado', parcelas: '2', primeiroVencimento: '2024-04-30' }, ['Vence em 30/04/2024', 'Vence em 30/05/2024']],
    ['cash, whatever the first due date', { forma: 'avista', primeiroVencimento: '' }, ['Recebida em 31/03/2024']],
  ] as const)('with %s shows %j', (_caso, mudanca, esperado) => {
    expect(detalhes(venda(mudanca))).toEqual(esperado);
  });
});
