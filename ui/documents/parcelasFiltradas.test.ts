import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { executar } from '../data/banco';
import { arredondar } from '../data/formatos';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { FAIXAS_ATRASO, type FaixaAtraso } from './faixasAtraso';
import { agruparParcelas, faixasDosGrupos, listarParcelasFiltradas, totaisDosGrupos, type FiltrosParcelas } from './parcelasFiltradas';
import { falta, totaisParcelas, type FiltroSituacao, type ParcelaRelatorio } from './contasAReceber';
import { TODO_O_PERIODO, type Periodo } from './periodo';
import { LINHAS_POR_PAGINA } from '../data/fontePaginada';

// Thirty days back from here cross a 28-day February and the turn of the year.
const HOJE = '2025-03-01';
const TODAS: FiltrosParcelas = { periodo: TODO_O_PERIODO, busca: '', situacao: '' };

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
  await executar("INSERT INTO clientes (id, nome) VALUES (1, 'Ana')");
});
afterAll(async () => {
  await servidor?.parar();
});
beforeEach(async () => {
  for (const tabela of ['recebimento_parcelas', 'recebimentos', 'parcelas', 'vendas']) await executar(`DELETE FROM ${tabela}`);
});

let proximaVenda = 1;
/** A sale of one installment with what was received on it; its number. */
async function parcela(vencimento: string, valor: number, pago = 0, status: 'pendente' | 'pago' = 'pendente'): Promise<number> {
  const venda = proximaVenda++;
  await executar("INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento) VALUES ($1, 1, $2, $3, 'parcelado')", [venda, vencimento, valor]);
  const { lastInsertId } = await executar(
    'INSERT INTO parcelas (venda_id, numero, valor, data_vencimento, status) VALUES ($1, 1, $2, $3, $4)',
    [venda, valor, vencimento, status],
  );
  if (pago > 0) {
    const recebimento = await executar('INSERT INTO recebimentos (cliente_id, data, valor) VALUES (1, $1, $2)', [HOJE, pago]);
    await executar('INSERT INTO recebimento_parcelas (recebimento_id, parcela_id, valor) VALUES ($1, $2, $3)', [
      Number(recebimento.lastInsertId),
      Number(lastInsertId),
      pago,
    ]);
  }
  return venda;
}

/** The band the database puts each sale's installment in; none for one in no band. */
async function faixas(): Promise<Map<number, FaixaAtraso>> {
  const mapa = new Map<number, FaixaAtraso>();
  for (const { faixa } of FAIXAS_ATRASO) {
    for (const p of await listarParcelasFiltradas(TODAS, HOJE, faixa)) mapa.set(p.venda_id, faixa);
  }
  return mapa;
}

describe('aging bands', () => {
  it('puts each installment, paid in part or not, in the band of its days overdue; due today is not late', async () => {
    const casos: [string, FaixaAtraso][] = [
      ['2025-04-01', 'a-vencer'],
      ['2025-03-02', 'a-vencer'],
      ['2025-03-01', 'a-vencer'],
      ['2025-02-28', 'ate-30'],
      ['2025-01-30', 'ate-30'],
      ['2025-01-29', 'ate-60'],
      ['2024-12-31', 'ate-60'],
      ['2024-12-30', 'ate-90'],
      ['2024-12-01', 'ate-90'],
      ['2024-11-30', 'mais-de-90'],
      ['2023-03-01', 'mais-de-90'],
    ];
    const esperadas = new Map<number, FaixaAtraso>();
    for (const [vencimento, faixa] of casos) {
      esperadas.set(await parcela(vencimento, 100), faixa);
      esperadas.set(await parcela(vencimento, 100, 40), faixa);
    }
    expect(await faixas()).toEqual(esperadas);
  });

  it('leaves out of every band an installment stored as paid, one paid in full while still open, and one of no value', async () => {
    await parcela('2024-11-01', 100, 100, 'pago');
    await parcela('2024-11-01', 100, 100);
    await parcela('2024-11-01', 0);
    expect(await faixas()).toEqual(new Map());
    expect(await listarParcelasFiltradas(TODAS, HOJE)).toHaveLength(3);
  });

  it('adds up what is still missing per band, in the order shown, and narrows the totals to a chosen band', async () => {
    await parcela('2025-03-01', 100);
    await parcela('2025-05-10', 50.1, 0.1);
    await parcela('2025-02-28', 100, 30);
    await parcela('2025-01-30', 0.1);
    await parcela('2025-01-30', 0.2);
    await parcela('2024-12-30', 80, 80, 'pago');
    await parcela('2024-06-01', 300, 299.99);
    const grupos = await agruparParcelas(TODAS, HOJE);
    expect(faixasDosGrupos(grupos)).toEqual([
      { faixa: 'a-vencer', rotulo: 'A vencer', valor: 150, quantidade: 2 },
      { faixa: 'ate-30', rotulo: 'Vencidas há 1–30 dias', valor: 70.3, quantidade: 3 },
      { faixa: 'ate-60', rotulo: '31–60 dias', valor: 0, quantidade: 0 },
      { faixa: 'ate-90', rotulo: '61–90 dias', valor: 0, quantidade: 0 },
      { faixa: 'mais-de-90', rotulo: 'Mais de 90 dias', valor: 0.01, quantidade: 1 },
    ]);
    expect(totaisDosGrupos(grupos, 'ate-30')).toEqual({ quantidade: 3, totais: { vencido: 70.3, aVencer: 0, recebido: 30 } });
    expect(totaisDosGrupos(grupos, undefined)).toEqual({
      quantidade: 7,
      totais: { vencido: 70.31, aVencer: 150, recebido: 410.09 },
    });
    expect(faixasDosGrupos([]).map((t) => [t.valor, t.quantidade])).toEqual(Array(5).fill([0, 0]));
  });

  it('narrows the list to one band in its order, and keeps all of it with no band chosen', async () => {
    for (const [vencimento, valor] of [
      ['2024-11-30', 10],
      ['2025-02-28', 20],
      ['2024-12-01', 30],
      ['2025-01-29', 40],
      ['2024-10-01', 50],
    ] as const) {
      await parcela(vencimento, valor);
    }
    const valores = async (faixa?: FaixaAtraso) => (await listarParcelasFiltradas(TODAS, HOJE, faixa)).map((p) => p.valor);
    expect(await valores('mais-de-90')).toEqual([50, 10]);
    expect(await valores('ate-90')).toEqual([30]);
    expect(await valores('a-vencer')).toEqual([]);
    expect(await valores()).toEqual([50, 10, 30, 40, 20]);
  });
});

describe('totals of the report without a search', () => {
  // Paid ones (one of nothing), partly paid ones overdue and ahead, owed ones long overdue, due
  // on the day and ahead, one of no value, and one still pending though it received all of it;
  // amounts whose differences are not exact in binary.
  async function semear(): Promise<void> {
    await parcela('2025-02-10', 100, 100, 'pago');
    await parcela('2025-03-01', 0, 0, 'pago');
    await parcela('2025-01-15', 100.1, 40.2);
    await parcela('2025-01-15', 10, 9.99);
    await parcela('2025-03-20', 0.3, 0.1);
    await parcela('2024-10-05', 80);
    await parcela('2025-03-01', 50.05);
    await parcela('2025-06-01', 33.33);
    await parcela('2025-02-10', 0);
    await parcela('2024-12-15', 60, 60);
  }

  /** The counts and sums the screen shows, for every row and for each band. */
  function vistos(grupos: Awaited<ReturnType<typeof agruparParcelas>>) {
    return {
      todas: totaisDosGrupos(grupos, undefined),
      faixas: faixasDosGrupos(grupos),
      porFaixa: FAIXAS_ATRASO.map(({ faixa }) => totaisDosGrupos(grupos, faixa)),
    };
  }

  /** The same figures added up from the rows the list reads. */
  async function somadosDasLinhas(filtros: FiltrosParcelas, dia: string) {
    const somar = (linhas: ParcelaRelatorio[]) => ({ quantidade: linhas.length, totais: totaisParcelas(linhas, dia) });
    const todas = await listarParcelasFiltradas(filtros, dia);
    const porFaixa = await Promise.all(FAIXAS_ATRASO.map(({ faixa }) => listarParcelasFiltradas(filtros, dia, faixa)));
    return {
      todas: somar(todas),
      faixas: FAIXAS_ATRASO.map(({ faixa, rotulo }, i) => ({
        faixa,
        rotulo,
        valor: arredondar(porFaixa[i].reduce((s, p) => s + falta(p), 0)),
        quantidade: porFaixa[i].length,
      })),
      porFaixa: porFaixa.map(somar),
    };
  }

  const PERIODOS: [string, Periodo][] = [
    ['every date', TODO_O_PERIODO],
    ['from the turn of the year to the day, both ends kept', { inicio: '2025-01-01', fim: '2025-03-01' }],
    ['after the day', { inicio: '2025-03-02', fim: '2025-12-31' }],
  ];
  // On the second day the installments of January are not yet due and the one of October is
  // in another band.
  const DIAS = [HOJE, '2025-01-20'];

  it.each<[string, FiltroSituacao]>([
    ['Em aberto', 'aberto'],
    ['Vencidas', 'vencida'],
    ['A vencer', 'pendente'],
    ['Com pagamento parcial', 'parcial'],
    ['Quitadas', 'pago'],
    ['Todas', ''],
  ])('%s: the same counts and sums as the rows listed and as the totals of a search finding them all', async (_rotulo, situacao) => {
    await semear();
    for (const [periodo, datas] of PERIODOS) {
      for (const dia of DIAS) {
        const filtros: FiltrosParcelas = { periodo: datas, busca: '', situacao };
        const caso = `${periodo}, on ${dia}`;
        const sem = vistos(await agruparParcelas(filtros, dia));
        expect(sem, caso).toEqual(await somadosDasLinhas(filtros, dia));
        // Every installment is Ana's: her name finds them all, through the installments themselves.
        expect(sem, caso).toEqual(vistos(await agruparParcelas({ ...filtros, busca: 'Ana' }, dia)));
      }
    }
  });
});

describe('pages of a long report', () => {
  it('a page near the start and one deep in the list hold the rows the whole list has there', async () => {
    // One sale of 3,400 installments over 100 due dates: many rows share a date and a client,
    // so only the installment's number keeps pages apart. Every third one is paid.
    await executar("INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento) VALUES (1, 1, '2024-01-01', 0, 'parcelado')");
    await executar(
      "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 3400) INSERT INTO parcelas (venda_id, numero, valor, data_vencimento, status) SELECT 1, k, 10, date('2024-01-01', '+' || (k % 100) || ' days'), CASE WHEN k % 3 = 0 THEN 'pago' ELSE 'pendente' END FROM n",
    );
    for (const situacao of ['', 'aberto'] as const) {
      const filtros: FiltrosParcelas = { ...TODAS, situacao };
      const todas = (await listarParcelasFiltradas(filtros, HOJE)).map((p) => p.id);
      for (const inicio of [LINHAS_POR_PAGINA, todas.length - LINHAS_POR_PAGINA - 7]) {
        const pagina = await listarParcelasFiltradas(filtros, HOJE, undefined, { inicio, fim: inicio + LINHAS_POR_PAGINA });
        expect(pagina.map((p) => p.id), `${situacao} a partir de ${inicio}`).toEqual(todas.slice(inicio, inicio + LINHAS_POR_PAGINA));
      }
    }
  });
});
