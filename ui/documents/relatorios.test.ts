// The two reports' queries, filters, totals and CSV files against the real SQL bridge, and
// the exported files read back by LibreOffice Calc.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { linhasCsvParcelas, totaisParcelas, type FiltroSituacao, type ParcelaRelatorio } from './contasAReceber';
import { bytesCsv, exportarCsv } from './exportarCsv';
import { lerMovimentos, linhasCsvFaturamento, listarMovimentos, quantidadeDeMovimentos, resumirFaturamento } from './faturamento';
import { agruparParcelas, listarParcelasFiltradas, totaisDosGrupos, type FiltrosParcelas } from './parcelasFiltradas';
import { TODO_O_PERIODO, type Periodo } from './periodo';
import { DIA_DA_CARTEIRA as DIA, SEMEADURA_MS, semearCarteira } from '../testes/carteira';
import { lerComPlanilha } from '../testes/planilha';

let servidor: ServidorDeTeste;

beforeAll(async () => {
  servidor = await iniciarServidor();
  await semearCarteira();
}, SEMEADURA_MS);

afterAll(async () => {
  await servidor?.parar();
});

const MARCO = { inicio: '2025-03-01', fim: '2025-03-31' };

/** "sale no./installment no." of each row, in order: short enough to read a whole list at a glance. */
function chaves(parcelas: readonly ParcelaRelatorio[]): string[] {
  return parcelas.map((p) => `${p.venda_id}/${p.numero}`);
}

/** What a CSV file must hold: the byte-order mark, then the lines joined by CRLF, no line end after the last. */
function arquivoCsv(linhas: string[]): Buffer {
  return Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(linhas.join('\r\n'), 'utf8')]);
}

describe('revenue report', () => {
  it('lists each receipt on the day the money came in and each expense on its date, newest first', async () => {
    const movimentos = await lerMovimentos(MARCO);
    expect(movimentos.map((m) => [m.data, m.tipo, m.descricao, m.detalhe, m.valor, m.ref])).toEqual([
      ['2025-03-12', 'entrada', 'Casa Verde', 'Venda nº 17 · parcela 4 · Pix', 120, 17],
      ['2025-03-10', 'entrada', 'Bruno', 'Venda nº 7 · parcela 1 · Dinheiro', 100, 7],
      ['2025-03-09', 'entrada', 'Casa Verde', 'Venda nº 17 · parcela 3 (parcial)', 50, 17],
      ['2025-03-08', 'saida', 'Gráfica "Rápida"', 'Despesa nº 2 · Cartões; cores', 80.5, 2],
      ['2025-03-07', 'entrada', 'Casa Verde', 'Venda nº 17 · parcela 1 (parcial) · Dinheiro', 50, 17],
      ['2025-03-06', 'entrada', 'Ana "Aninha" Souza', 'Pagamento de 2 parcelas · Pix', 200, 12],
      ['2025-03-05', 'entrada', 'Ana "Aninha" Souza', 'Venda nº 12 · parcela 2, 3 · Pix', 200, 12],
    ]);
    expect(await resumirFaturamento(MARCO)).toEqual({ entradas: 720, saidas: 80.5, saldo: 639.5, quantidadeEntradas: 6, quantidadeSaidas: 1 });
  });

  it.each([
    // Bruno's sale of February paid in March: nothing of it in February.
    ['February', { inicio: '2025-02-01', fim: '2025-02-28' }, ['2025-02-15 saida Despesa nº 1']],
    ['one day, both ends included', { inicio: '2025-03-08', fim: '2025-03-08' }, ['2025-03-08 saida Despesa nº 2 · Cartões; cores']],
    ['a start after the end', { inicio: '2025-03-31', fim: '2025-03-01' }, []],
    ['a period before any data', { inicio: '2024-01-01', fim: '2024-12-31' }, []],
  ])('%s', async (_caso, periodo, esperado) => {
    const movimentos = await lerMovimentos(periodo);
    expect(movimentos.map((m) => `${m.data} ${m.tipo} ${m.detalhe}`)).toEqual(esperado);
  });

  it.each(['tudo', 'entrada', 'saida'] as const)('"%s": read two rows at a time, the same rows as the whole list, as many as the heading counts', async (filtro) => {
    const todas = await listarMovimentos(MARCO, filtro);
    expect(todas.every((m) => filtro === 'tudo' || m.tipo === filtro)).toBe(true);
    expect(todas).toHaveLength(quantidadeDeMovimentos(await resumirFaturamento(MARCO), filtro));
    const partes = [];
    for (let inicio = 0; inicio < todas.length + 2; inicio += 2) partes.push(...(await listarMovimentos(MARCO, filtro, { inicio, fim: inicio + 2 })));
    expect(partes).toEqual(todas);
  });

  it('a period with only money out has a negative balance', async () => {
    expect(await resumirFaturamento({ inicio: '2025-02-01', fim: '2025-02-28' })).toEqual({
      entradas: 0,
      saidas: 35,
      saldo: -35,
      quantidadeEntradas: 0,
      quantidadeSaidas: 1,
    });
  });

  it('writes the CSV rows byte for byte: quotes doubled, money out negative, decimal comma', async () => {
    const bytes = bytesCsv(linhasCsvFaturamento(await lerMovimentos(MARCO)));
    expect(Buffer.from(bytes)).toEqual(
      arquivoCsv([
        '"Data";"Tipo";"Cliente/Fornecedor";"Detalhe";"Valor"',
        '"12/03/2025";"Entrada";"Casa Verde";"Venda nº 17 · parcela 4 · Pix";120,00',
        '"10/03/2025";"Entrada";"Bruno";"Venda nº 7 · parcela 1 · Dinheiro";100,00',
        '"09/03/2025";"Entrada";"Casa Verde";"Venda nº 17 · parcela 3 (parcial)";50,00',
        '"08/03/2025";"Saída";"Gráfica ""Rápida""";"Despesa nº 2 · Cartões; cores";-80,50',
        '"07/03/2025";"Entrada";"Casa Verde";"Venda nº 17 · parcela 1 (parcial) · Dinheiro";50,00',
        '"06/03/2025";"Entrada";"Ana ""Aninha"" Souza";"Pagamento de 2 parcelas · Pix";200,00',
        '"05/03/2025";"Entrada";"Ana ""Aninha"" Souza";"Venda nº 12 · parcela 2, 3 · Pix";200,00',
      ]),
    );
  });
});

/** The report's rows for a period, a search and a situation, judged on the fixture's day unless told. */
function lerRelatorio(periodo: Periodo, busca: string, situacao: FiltroSituacao = '', dia = DIA): Promise<ParcelaRelatorio[]> {
  return listarParcelasFiltradas({ periodo, busca, situacao }, dia);
}

describe('receivables report', () => {
  let todas: ParcelaRelatorio[];
  beforeAll(async () => {
    todas = await lerRelatorio(TODO_O_PERIODO, '');
  });

  it('reads every installment by due date, then client, with its sale’s client, means and size', () => {
    expect(chaves(todas)).toEqual([
      '12/1', '17/1', '15/1', '7/1', '21/1', '12/2', '17/2', '15/2', '7/2', '12/3', '17/3', '7/3', '17/4', '30/1',
    ]);
    expect(todas.find((p) => p.venda_id === 17 && p.numero === 3)).toMatchObject({
      cliente: 'Casa Verde',
      cliente_id: 2,
      meio_pagamento: 'Dinheiro',
      total: 4,
      valor: 120,
      pago: 50,
      status: 'pendente',
      data_pagamento: null,
    });
  });

  // Totals: overdue still missing, not yet due still missing, received on the rows.
  it.each<[string, FiltroSituacao, string[], [number, number, number]]>([
    ['Em aberto', 'aberto', ['17/1', '21/1', '17/2', '15/2', '7/2', '17/3', '7/3', '30/1'], [160, 550, 100]],
    ['Vencidas', 'vencida', ['17/1', '21/1'], [160, 0, 50]],
    // Due today counts as not yet due; partly paid ones are not "A vencer".
    ['A vencer', 'pendente', ['17/2', '15/2', '7/2', '7/3', '30/1'], [0, 480, 0]],
    // Overdue or not, as long as money came in and it is still open.
    ['Com pagamento parcial', 'parcial', ['17/1', '17/3'], [70, 70, 100]],
    ['Quitadas', 'pago', ['12/1', '15/1', '7/1', '12/2', '12/3', '17/4'], [0, 0, 620]],
    ['Todas', '', ['12/1', '17/1', '15/1', '7/1', '21/1', '12/2', '17/2', '15/2', '7/2', '12/3', '17/3', '7/3', '17/4', '30/1'], [160, 550, 720]],
  ])('%s', async (_rotulo, filtro, esperadas, [vencido, aVencer, recebido]) => {
    const filtros: FiltrosParcelas = { periodo: TODO_O_PERIODO, busca: '', situacao: filtro };
    const linhas = await listarParcelasFiltradas(filtros, DIA);
    expect(chaves(linhas)).toEqual(esperadas);
    // The database's sums agree with the ones the statement adds up from rows.
    expect(totaisParcelas(linhas, DIA)).toEqual({ vencido, aVencer, recebido });
    expect(totaisDosGrupos(await agruparParcelas(filtros, DIA), undefined)).toEqual({
      quantidade: esperadas.length,
      totais: { vencido, aVencer, recebido },
    });
  });

  it('reads a run of the list in its order, the same rows as the whole list', async () => {
    const filtros: FiltrosParcelas = { periodo: TODO_O_PERIODO, busca: '', situacao: '' };
    const partes: ParcelaRelatorio[] = [];
    for (let inicio = 0; inicio < todas.length; inicio += 3) {
      partes.push(...(await listarParcelasFiltradas(filtros, DIA, undefined, { inicio, fim: inicio + 3 })));
    }
    expect(chaves(partes)).toEqual(chaves(todas));
  });

  it('judges the rows on the day it is given', async () => {
    // A day later the installment due on the 14th is overdue and leaves "A vencer".
    expect(chaves(await lerRelatorio(TODO_O_PERIODO, '', 'vencida', '2025-03-15'))).toEqual(['17/1', '21/1', '17/2']);
    const filtros: FiltrosParcelas = { periodo: TODO_O_PERIODO, busca: '', situacao: 'aberto' };
    expect(totaisDosGrupos(await agruparParcelas(filtros, '2025-03-15'), undefined).totais).toEqual({
      vencido: 280,
      aVencer: 430,
      recebido: 100,
    });
  });

  it.each([
    ['the sale number or a name holding it', '12', ['12/1', '12/2', '12/3', '30/1']],
    ['a part of a name, any letter case', 'casa', ['17/1', '21/1', '17/2', '17/3', '17/4']],
    ['the text trimmed first', '  CASA  ', ['17/1', '21/1', '17/2', '17/3', '17/4']],
    // No sale 1: sales 12, 15 and 17 are not found by their first digit.
    ['a sale number is matched whole', '1', ['30/1']],
    ['quotes in a name', '"Aninha"', ['12/1', '15/1', '12/2', '15/2', '12/3']],
    ['nothing found', 'Zé', []],
  ])('searches %s', async (_caso, busca, esperadas) => {
    expect(chaves(await lerRelatorio(TODO_O_PERIODO, busca))).toEqual(esperadas);
  });

  it.each([
    ['March', MARCO, ['7/1', '21/1', '12/2', '17/2', '15/2']],
    ['a start after the end', { inicio: '2025-03-31', fim: '2025-03-01' }, []],
  ])('selects the due dates of %s', async (_caso, periodo, esperadas) => {
    expect(chaves(await lerRelatorio(periodo, ''))).toEqual(esperadas);
  });

  it('writes the CSV rows byte for byte, the sale number as a number and the situation in words', () => {
    const bytes = bytesCsv(linhasCsvParcelas(todas, DIA));
    expect(Buffer.from(bytes)).toEqual(
      arquivoCsv([
        '"Vencimento";"Cliente";"Venda";"Parcela";"Valor";"Pago";"Falta";"Situação";"Quitada em"',
        '"10/02/2025";"Ana ""Aninha"" Souza";12,00;"1/3";100,00;100,00;0,00;"Paga";"06/03/2025"',
        '"14/02/2025";"Casa Verde";17,00;"1/4";120,00;50,00;70,00;"Vencida";"—"',
        '"20/02/2025";"Ana ""Aninha"" Souza";15,00;"1/2";100,00;100,00;0,00;"Paga";"06/03/2025"',
        '"01/03/2025";"Bruno";7,00;"1/3";100,00;100,00;0,00;"Paga";"10/03/2025"',
        '"01/03/2025";"Mercado da Casa";21,00;"1/1";90,00;0,00;90,00;"Vencida";"—"',
        '"10/03/2025";"Ana ""Aninha"" Souza";12,00;"2/3";100,00;100,00;0,00;"Paga";"05/03/2025"',
        '"14/03/2025";"Casa Verde";17,00;"2/4";120,00;0,00;120,00;"A vencer";"—"',
        '"20/03/2025";"Ana ""Aninha"" Souza";15,00;"2/2";100,00;0,00;100,00;"A vencer";"—"',
        '"01/04/2025";"Bruno";7,00;"2/3";100,00;0,00;100,00;"A vencer";"—"',
        '"10/04/2025";"Ana ""Aninha"" Souza";12,00;"3/3";100,00;100,00;0,00;"Paga";"05/03/2025"',
        '"14/04/2025";"Casa Verde";17,00;"3/4";120,00;50,00;70,00;"Parcial";"—"',
        '"01/05/2025";"Bruno";7,00;"3/3";100,00;0,00;100,00;"A vencer";"—"',
        '"14/05/2025";"Casa Verde";17,00;"4/4";120,00;120,00;0,00;"Paga";"12/03/2025"',
        '"01/06/2025";"Loja 12 Irmãos";30,00;"1/1";60,00;0,00;60,00;"A vencer";"—"',
      ]),
    );
  });
});

describe('exporting', () => {
  const linhas = [
    ['Cliente', 'Valor'],
    ['Ana', 10],
  ];

  function pasta(nome: string): string {
    const caminho = join(servidor.documentos, nome);
    mkdirSync(caminho, { recursive: true });
    return caminho;
  }

  it('cancelling the dialog writes nothing', async () => {
    const destino = pasta('cancelado');
    await servidor.responderDialogo(null);
    expect(await exportarCsv('parcelas_2025-03-14.csv', linhas)).toBe(false);
    expect(readdirSync(destino)).toEqual([]);
  });

  it('replaces an existing file whole', async () => {
    const destino = join(pasta('substituido'), 'relatorio.csv');
    writeFileSync(destino, 'x'.repeat(5000));
    await servidor.responderDialogo(destino);
    expect(await exportarCsv('relatorio.csv', linhas)).toBe(true);
    expect(readFileSync(destino)).toEqual(arquivoCsv(['"Cliente";"Valor"', '"Ana";10,00']));
  });

  it.each([
    ['an existing folder', (p: string) => pasta(join(p, 'relatorio.csv'))],
    ['a folder that is a file', (p: string) => (writeFileSync(join(p, 'arquivo'), 'a'), join(p, 'arquivo', 'relatorio.csv'))],
  ])('a destination that cannot be written (%s) fails in the system\'s words and leaves no file behind', async (caso, destinoEm) => {
    const lugar = pasta(`falha-${caso.replaceAll(' ', '-')}`);
    const destino = destinoEm(lugar);
    const antes = readdirSync(lugar, { recursive: true });
    await servidor.responderDialogo(destino);
    await expect(exportarCsv('relatorio.csv', linhas)).rejects.toThrow(/^[^:]+ \(os error \d+\)$/);
    expect(readdirSync(lugar, { recursive: true })).toEqual(antes);
  });
});

describe('a spreadsheet opening the exports', () => {
  it('LibreOffice Calc reads texts as texts and amounts as numbers', { timeout: 300_000 }, async () => {
    const faturamento = join(pasta(), 'faturamento_2025-03-01_2025-03-31.csv');
    const parcelas = join(pasta(), 'parcelas_2025-03-14.csv');
    await servidor.responderDialogo(faturamento);
    await exportarCsv('faturamento_2025-03-01_2025-03-31.csv', linhasCsvFaturamento(await lerMovimentos(MARCO)));
    const abertas = await lerRelatorio(TODO_O_PERIODO, '', 'aberto');
    await servidor.responderDialogo(parcelas);
    await exportarCsv('parcelas_2025-03-14.csv', linhasCsvParcelas(abertas, DIA));

    const folhas = await lerComPlanilha([faturamento, parcelas]);
    expect(folhas.get('faturamento_2025-03-01_2025-03-31.csv')).toEqual([
      ['Data', 'Tipo', 'Cliente/Fornecedor', 'Detalhe', 'Valor'],
      ['12/03/2025', 'Entrada', 'Casa Verde', 'Venda nº 17 · parcela 4 · Pix', 120],
      ['10/03/2025', 'Entrada', 'Bruno', 'Venda nº 7 · parcela 1 · Dinheiro', 100],
      ['09/03/2025', 'Entrada', 'Casa Verde', 'Venda nº 17 · parcela 3 (parcial)', 50],
      ['08/03/2025', 'Saída', 'Gráfica "Rápida"', 'Despesa nº 2 · Cartões; cores', -80.5],
      ['07/03/2025', 'Entrada', 'Casa Verde', 'Venda nº 17 · parcela 1 (parcial) · Dinheiro', 50],
      ['06/03/2025', 'Entrada', 'Ana "Aninha" Souza', 'Pagamento de 2 parcelas · Pix', 200],
      ['05/03/2025', 'Entrada', 'Ana "Aninha" Souza', 'Venda nº 12 · parcela 2, 3 · Pix', 200],
    ]);
    expect(folhas.get('parcelas_2025-03-14.csv')).toEqual([
      ['Vencimento', 'Cliente', 'Venda', 'Parcela', 'Valor', 'Pago', 'Falta', 'Situação', 'Quitada em'],
      ['14/02/2025', 'Casa Verde', 17, '1/4', 120, 50, 70, 'Vencida', '—'],
      ['01/03/2025', 'Mercado da Casa', 21, '1/1', 90, 0, 90, 'Vencida', '—'],
      ['14/03/2025', 'Casa Verde', 17, '2/4', 120, 0, 120, 'A vencer', '—'],
      ['20/03/2025', 'Ana "Aninha" Souza', 15, '2/2', 100, 0, 100, 'A vencer', '—'],
      ['01/04/2025', 'Bruno', 7, '2/3', 100, 0, 100, 'A vencer', '—'],
      ['14/04/2025', 'Casa Verde', 17, '3/4', 120, 50, 70, 'Parcial', '—'],
      ['01/05/2025', 'Bruno', 7, '3/3', 100, 0, 100, 'A vencer', '—'],
      ['01/06/2025', 'Loja 12 Irmãos', 30, '1/1', 60, 0, 60, 'A vencer', '—'],
    ]);
  });

  function pasta(): string {
    const caminho = join(servidor.documentos, 'planilhas');
    mkdirSync(caminho, { recursive: true });
    return caminho;
  }
});
