// The client statement against the receivables report, and the Pix box of the documents read
// back from the PDF: its text by poppler, its QR code by zbarimg from a rendered page.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { executar, gravarItens, lerParcelas, salvarEmpresa } from '../data/banco';
import { hoje } from '../data/formatos';
import { salvarPix } from '../pix/configPix';
import { codigoPix, type ConfigPix } from '../pix/pix';
import { gerarParcelas } from '../sales/parcelas';
import { gravarParcelas, registrarRecebimento } from '../sales/recebimentos';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { totaisParcelas } from './contasAReceber';
import { listarParcelasFiltradas } from './parcelasFiltradas';
import { figurasExtrato, lerExtrato } from './extrato';
import { gerarExtrato } from './extratoPdf';
import { gerarOrcamentoPdf } from './orcamentoPdf';
import { TODO_O_PERIODO } from './periodo';
import { gerarRecibo } from './recibo';
import { DIA_DA_CARTEIRA as DIA, SEMEADURA_MS, semearCarteira } from '../testes/carteira';
import { empresaDeTeste } from '../testes/dados';
import { acharTodos, fileiraDe, fileiraNaAltura, lerPdf, textoDaPagina, type PdfLido } from '../testes/leitorPdf';
import { lerQrDaPagina } from '../testes/qr';

let servidor: ServidorDeTeste;

const CASA_VERDE = 2;
const PIX: ConfigPix = { tipo: 'email', chave: 'caixa@padaria.com.br', nome: 'Padaria Sao Joao', cidade: 'Sao Paulo' };

beforeAll(async () => {
  servidor = await iniciarServidor();
  await semearCarteira();
  await salvarEmpresa(empresaDeTeste());
  // A quote is open on the day it is made, whenever the test runs.
  await executar('INSERT INTO orcamentos (id, cliente_id, data_orcamento, validade_dias, total) VALUES (5, 2, $1, 15, 349.9)', [hoje()]);
  await gravarItens('itens_orcamento', 5, [{ quantidade: 1, descricao: 'Bolo de festa', valor_unitario: 349.9, subtotal: 349.9 }]);
  await executar("INSERT INTO orcamentos (id, cliente_id, data_orcamento, validade_dias, total) VALUES (6, 2, '2025-03-10', 15, 0)");
  await executar("INSERT INTO orcamentos (id, cliente_id, data_orcamento, validade_dias, total) VALUES (7, 2, '2025-03-10', 15, 120)");
  await executar('INSERT INTO orcamentos (id, cliente_id, data_orcamento, validade_dias, total, venda_id) VALUES (8, 2, $1, 15, 480, 17)', [hoje()]);
  // Sale 40 of 300 in three, its last installment lowered to 80 and all three paid: nothing is
  // open although the total less what came in is 20.
  await executar("INSERT INTO clientes (id, nome) VALUES (10, 'Dona Lurdes')");
  await executar("INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento, meio_pagamento) VALUES (40, 10, '2025-03-01', 300, 'parcelado', 'Pix')");
  await gravarParcelas(
    40,
    gerarParcelas({ forma: 'parcelado', total: 300, dataVenda: '2025-03-01', entrada: 0, parcelas: 3, primeiroVencimento: '2025-04-01' }),
    { clienteId: 10, meio: 'Pix' },
  );
  const parcelas40 = await lerParcelas(40);
  await executar('UPDATE parcelas SET valor = 80 WHERE id = $1', [parcelas40[2].id]);
  await registrarRecebimento({
    clienteId: 10,
    data: '2025-03-10',
    meio: 'Pix',
    alocacoes: parcelas40.map((p, k) => ({ parcelaId: p.id, valor: k === 2 ? 80 : 100 })),
  });
}, SEMEADURA_MS);

afterAll(async () => {
  await servidor?.parar();
});

/** Every visual row of the first page, top to bottom. */
function fileiras(pdf: PdfLido): string[] {
  const bases = [...new Set(pdf.paginas[0].flat().map((palavra) => Math.round(palavra.base * 10) / 10))].sort((a, b) => a - b);
  return [...new Set(bases.map((base) => fileiraNaAltura(pdf, 1, base)))];
}

/** Left edge of the box's text column, in millimetres from the page's left edge. */
const COLUNA_DO_CODIGO = 15 + 3.5 + 30 + 4;
const FIM_DA_CAIXA = 15 + 92;

/**
 * The copia e cola text as the page shows it: the lines of the box's column below its heading,
 * joined back. Blanks are left out, as a line that starts or ends on one does not show it.
 */
function codigoImpresso(pdf: PdfLido): string {
  const titulo = acharTodos(pdf, 1, 'PIX COPIA E COLA')[0];
  return pdf.paginas[0]
    .flat()
    .filter((palavra) => palavra.x0 > COLUNA_DO_CODIGO - 0.5 && palavra.x1 < FIM_DA_CAIXA && palavra.base > titulo.base)
    // Only the code's 6 pt letters: the text below the box starts in the same column.
    .filter((palavra) => palavra.base - palavra.topo < 1.8)
    .sort((a, b) => a.base - b.base || a.x0 - b.x0)
    .map((palavra) => palavra.texto)
    .join('');
}

describe('statement figures', () => {
  it.each([1, 2, 3, 4, 5])('client %i: the same overdue and to-fall-due sums as the receivables report', async (clienteId) => {
    const relatorio = (await listarParcelasFiltradas({ periodo: TODO_O_PERIODO, busca: '', situacao: '' }, DIA)).filter(
      (p) => p.cliente_id === clienteId,
    );
    const esperados = totaisParcelas(relatorio, DIA);
    const extrato = await lerExtrato(clienteId, DIA);
    expect({ vencido: extrato.vencido, aVencer: extrato.aVencer }).toEqual({ vencido: esperados.vencido, aVencer: esperados.aVencer });
    expect(extrato.totalAberto).toBeCloseTo(esperados.vencido + esperados.aVencer, 9);
    expect(extrato.abertas.map((p) => p.id).sort()).toEqual(relatorio.filter((p) => p.status === 'pendente').map((p) => p.id).sort());
  });

  it('Casa Verde on the fixture day: one overdue partly paid, one due today, one partly paid ahead; its receipts newest first', async () => {
    const extrato = await lerExtrato(CASA_VERDE, DIA);
    expect(extrato.abertas.map((p) => [p.venda_id, p.numero, p.total, p.valor, p.pago])).toEqual([
      [17, 1, 4, 120, 50],
      [17, 2, 4, 120, 0],
      [17, 3, 4, 120, 50],
    ]);
    expect([extrato.vencido, extrato.aVencer, extrato.totalAberto]).toEqual([70, 190, 260]);
    expect(extrato.recebimentos.map((r) => [r.data, r.valor, r.meio])).toEqual([
      ['2025-03-12', 120, 'Pix'],
      ['2025-03-09', 50, ''],
      ['2025-03-07', 50, 'Dinheiro'],
    ]);
  });

  it('a paid-up client owes nothing, and a stored paid installment never counts as open', () => {
    const paga = { id: 1, venda_id: 1, numero: 1, valor: 100, pago: 100, data_vencimento: '2025-01-01', data_pagamento: '2025-01-01', status: 'pago' as const, cliente: 'X', cliente_id: 1, meio_pagamento: '', total: 1 };
    expect(figurasExtrato([paga], DIA)).toEqual({ abertas: [], vencido: 0, aVencer: 0, totalAberto: 0 });
  });

  it('keeps only the last ten receipts', async () => {
    for (let dia = 1; dia <= 12; dia++) {
      await executar("INSERT INTO recebimentos (cliente_id, data, valor, meio) VALUES (4, $1, $2, 'Pix')", [`2024-12-${String(dia).padStart(2, '0')}`, dia]);
    }
    const extrato = await lerExtrato(4, DIA);
    expect(extrato.recebimentos.map((r) => r.valor)).toEqual([12, 11, 10, 9, 8, 7, 6, 5, 4, 3]);
  });
});

describe('documents without a Pix key', () => {
  it('the statement: header without a number, the open installments, totals, receipts; no Pix box', async () => {
    const extrato = await gerarExtrato(CASA_VERDE, DIA);
    expect(extrato).toMatchObject({ arquivo: 'Extrato_Casa_Verde_2025-03-14.pdf', pasta: 'Extratos' });
    const pdf = lerPdf(extrato.doc);
    const texto = textoDaPagina(pdf, 1);
    expect(texto).toContain('EXTRATO');
    expect(texto).toContain('14/03/2025');
    expect(texto).not.toContain('Nº 0');
    expect(fileiras(pdf)).toEqual(
      expect.arrayContaining([
        'Venda Parcela Vencimento Valor Pago Falta Situação',
        'Nº 17 1/4 14/02/2025 R$ 120,00 R$ 50,00 R$ 70,00 Vencida',
        'Nº 17 2/4 14/03/2025 R$ 120,00 — R$ 120,00 A vencer',
        'Nº 17 3/4 14/04/2025 R$ 120,00 R$ 50,00 R$ 70,00 Parcial',
        'Vencido R$ 70,00',
        'A vencer R$ 190,00',
        'Total em aberto R$ 260,00',
        'Data Meio Valor',
        '12/03/2025 Pix R$ 120,00',
        '09/03/2025 — R$ 50,00',
        '07/03/2025 Dinheiro R$ 50,00',
      ]),
    );
    expect(acharTodos(pdf, 1, 'Pague com Pix')).toEqual([]);
    expect(lerQrDaPagina(extrato.doc, 1)).toEqual([]);
  });

  it('a client with nothing open nor received says so', async () => {
    await executar("INSERT INTO clientes (id, nome) VALUES (9, 'Zé Novo')");
    const vistas = fileiras(lerPdf((await gerarExtrato(9, DIA)).doc));
    expect(vistas).toEqual(
      expect.arrayContaining(['Nenhuma parcela em aberto.', 'Total em aberto R$ 0,00', 'Nenhum recebimento registrado.']),
    );
  });
});

describe('documents with a Pix key', () => {
  beforeAll(async () => {
    expect(await salvarPix(PIX)).toBeNull();
  });

  it.each([
    ['the statement, for all that is open', () => gerarExtrato(CASA_VERDE, DIA), 260, 'R$ 260,00'],
    ['the receipt of a sale with something still to receive', () => gerarRecibo(17), 260, 'R$ 260,00'],
    ['the quote, for its total', () => gerarOrcamentoPdf(5), 349.9, 'R$ 349,90'],
  ])('%s: the box shows the amount and the code, and its QR scans to that exact code', async (_caso, gerar, valor, quantia) => {
    const documento = await gerar();
    const esperado = codigoPix(PIX, valor)!;
    const pdf = lerPdf(documento.doc);
    const texto = textoDaPagina(pdf, 1);
    expect(acharTodos(pdf, 1, 'Pague com Pix')).toHaveLength(1);
    expect(texto).toContain(quantia);
    expect(codigoImpresso(pdf)).toBe(esperado.replace(/ /g, ''));
    expect(lerQrDaPagina(documento.doc, 1)).toEqual([esperado]);
  });

  it.each([
    ['the receipt of a sale paid in full', () => gerarRecibo(12)],
    ['the receipt of a sale whose edited installments are all paid, short of its total', () => gerarRecibo(40)],
    ['a quote of zero', () => gerarOrcamentoPdf(6)],
    ['a quote past its validity', () => gerarOrcamentoPdf(7)],
    ['a quote already turned into a sale', () => gerarOrcamentoPdf(8)],
    ['the statement of a client who owes nothing', () => gerarExtrato(9, DIA)],
  ])('no box and no code on %s', async (_caso, gerar) => {
    const documento = await gerar();
    expect(acharTodos(lerPdf(documento.doc), 1, 'Pague com Pix')).toEqual([]);
    expect(lerQrDaPagina(documento.doc, 1)).toEqual([]);
  });

  it('the totals stay beside the box, and what follows starts below it', async () => {
    const pdf = lerPdf((await gerarRecibo(17)).doc);
    expect(fileiraDe(pdf, 1, 'Pague com Pix')).toBe('Pague com Pix Total R$ 480,00');
    const cabecalhoParcelas = acharTodos(pdf, 1, 'Vencimento')[0];
    const ultimaDoCodigo = Math.max(
      ...pdf.paginas[0].flat().filter((p) => Math.abs(p.x0 - COLUNA_DO_CODIGO) < 0.5).map((p) => p.base),
    );
    expect(cabecalhoParcelas.base).toBeGreaterThan(ultimaDoCodigo + 3);
  });
});
