// The payment booklet: which installments get a slip, the slips as the PDF shows them, and every
// QR code read back by zbarimg from the rendered pages with its amount, transaction id and CRC.
import { existsSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { executar, lerParcelas, salvarEmpresa } from '../data/banco';
import type { Parcela } from '../data/tipos';
import { salvarPix } from '../pix/configPix';
import { codigoPix, PIX_DESLIGADO, type ConfigPix } from '../pix/pix';
import { gerarParcelas } from '../sales/parcelas';
import { gravarParcelas, registrarRecebimento } from '../sales/recebimentos';
import { clienteDeTeste, empresaDeTeste } from '../testes/dados';
import { acharTodos, lerPdf, textoDaPagina } from '../testes/leitorPdf';
import { crcDoPix, lerCodigoPix, lerQrDasPaginas } from '../testes/qr';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { gerarCarne, identificadorPix, laminasDoCarne } from './carne';
import { enviarWhatsApp } from './entrega';

function parcela(numero: number, valor: number, pago: number, status: Parcela['status'] = 'pendente'): Parcela {
  return { id: numero, venda_id: 1, numero, valor, pago, status, data_vencimento: `2025-0${numero}-10`, data_pagamento: null };
}

describe('which installments get a slip', () => {
  it.each<[string, Parcela[], [number, number, number][]]>([
    [
      'the paid down payment has none; the rest each have one, with what is missing',
      [parcela(1, 100, 100, 'pago'), parcela(2, 300, 0), parcela(3, 300, 0)],
      [
        [2, 0, 300],
        [3, 0, 300],
      ],
    ],
    ['a partly paid installment shows what came in and what is missing', [parcela(1, 300, 120), parcela(2, 300, 0)], [[1, 120, 180], [2, 0, 300]]],
    ['a fully paid one has none', [parcela(1, 300, 300, 'pago'), parcela(2, 300, 0)], [[2, 0, 300]]],
    ['one paid to within half a centavo but still pending has none', [parcela(1, 300, 299.996), parcela(2, 300, 0)], [[2, 0, 300]]],
    ['an installment of nothing has none', [parcela(1, 0, 0), parcela(2, 0.02, 0)], [[2, 0, 0.02]]],
    ['float noise in what came in is rounded away', [parcela(1, 0.3, 0.1 + 0.1)], [[1, 0.2, 0.1]]],
    ['nothing open, nothing to print', [parcela(1, 50, 50, 'pago')], []],
  ])('%s', (_caso, parcelas, esperadas) => {
    const laminas = laminasDoCarne(1, parcelas);
    expect(laminas.map((l) => [l.numero, l.recebido, l.falta])).toEqual(esperadas);
    expect(laminas.every((l) => l.total === parcelas.length)).toBe(true);
  });

  it.each([
    [123, 2, 'V000123P02'],
    [1, 120, 'V000001P120'],
    [1234567, 5, 'V1234567P05'],
    [Number.MAX_SAFE_INTEGER, 120, `V${Number.MAX_SAFE_INTEGER}P120`],
  ])('sale %i, installment %i: transaction id %s, letters and digits, at most 25', (venda, numero, esperado) => {
    const identificador = identificadorPix(venda, numero);
    expect(identificador).toBe(esperado);
    expect(identificador).toMatch(/^[A-Za-z0-9]{1,25}$/);
  });
});

const PIX: ConfigPix = { tipo: 'email', chave: 'caixa@padaria.com.br', nome: 'Padaria Sao Joao', cidade: 'Sao Paulo' };
const MARIA = 1;
const JOAO = 2;

describe('reading a scanned Pix code back', () => {
  it('the CRC is CRC-16/CCITT-FALSE, and a code with one character changed is refused', () => {
    expect(crcDoPix('123456789XXXX')).toBe('29B1');
    const codigo = codigoPix(PIX, 10, 'V000001P01')!;
    expect(lerCodigoPix(codigo)).toEqual({ valor: 10, identificador: 'V000001P01' });
    expect(() => lerCodigoPix(codigo.replace('V000001P01', 'V000001P02'))).toThrow('CRC errado');
  });
});


describe('the booklet of a sale', () => {
  let servidor: ServidorDeTeste;

  async function novaVenda(id: number, clienteId: number, plano: Parameters<typeof gerarParcelas>[0]): Promise<void> {
    await executar(
      "INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento, meio_pagamento) VALUES ($1, $2, $3, $4, $5, 'Pix')",
      [id, clienteId, plano.dataVenda, plano.total, plano.forma],
    );
    await gravarParcelas(id, gerarParcelas(plano), { clienteId, meio: 'Pix' });
  }

  beforeAll(async () => {
    servidor = await iniciarServidor();
    await salvarEmpresa(empresaDeTeste());
    const maria = clienteDeTeste({ nome: 'Maria Aparecida', whatsapp: '(11) 98765-4321' });
    await executar('INSERT INTO clientes (id, nome, whatsapp) VALUES ($1, $2, $3)', [MARIA, maria.nome, maria.whatsapp]);
    await executar("INSERT INTO clientes (id, nome) VALUES ($1, 'João Conceição')", [JOAO]);
    const base = { dataVenda: '2025-01-10', primeiroVencimento: '2025-02-10' };
    // 1000 with 100 down in three of 300; 120 of the second came in.
    await novaVenda(123, MARIA, { ...base, forma: 'parcelado', total: 1000, entrada: 100, parcelas: 3 });
    const parcelas = await lerParcelas(123);
    await registrarRecebimento({ clienteId: MARIA, data: '2025-02-05', meio: 'Pix', alocacoes: [{ parcelaId: parcelas[1].id, valor: 120 }] });
    await novaVenda(7, JOAO, { ...base, forma: 'parcelado', total: 12000, entrada: 0, parcelas: 120 });
    await novaVenda(8, JOAO, { ...base, forma: 'avista', total: 80, entrada: 0, parcelas: 1 });
  }, 60000);

  afterAll(async () => {
    await servidor?.parar();
  });

  describe('without a Pix key', () => {
    it('one page: a stub and a slip per open installment, the partly paid one with what came in and what is missing', async () => {
      const carne = await gerarCarne(123);
      expect(carne).toMatchObject({ arquivo: 'Carne_000123_Maria_Aparecida.pdf', pasta: 'Carnes' });
      expect(carne.resumo).toBe(
        'Olá Maria! Segue o carnê da venda nº 123: 3 parcelas em aberto, R$\u00a0780,00 no total. Obrigado pela preferência!\n— Padaria São João',
      );
      const pdf = lerPdf(carne.doc);
      expect(pdf.numeroPaginas).toBe(1);
      expect(pdf.tamanhoPagina.map(Math.round)).toEqual([210, 297]);
      const contar = (frase: string) => acharTodos(pdf, 1, frase).length;
      expect(contar('Carnê de pagamento')).toBe(3);
      expect(contar('Padaria São João')).toBe(3);
      expect(contar('Recebido em ___/___/_____')).toBe(3);
      expect(contar('Assinatura')).toBe(3);
      expect(contar('Parcela 1/4')).toBe(0);
      // Stub and slip name each installment.
      expect([2, 3, 4].map((n) => contar(`Parcela ${n}/4`))).toEqual([2, 2, 2]);
      expect(contar('Venda nº 000123')).toBe(3);
      expect(contar('10/02/2025')).toBe(2);
      expect(contar('R$ 180,00')).toBe(3);
      expect(contar('R$ 300,00')).toBe(5);
      expect(contar('Valor da parcela R$ 300,00 · Recebido R$ 120,00 · Falta R$ 180,00')).toBe(1);
      expect(contar('Pague com Pix')).toBe(0);
      expect(lerQrDasPaginas(carne.doc)).toEqual([[]]);
    });

    it.each([
      ['a sale with nothing open', 8, 'A venda nº 8 não tem parcelas em aberto para o carnê.'],
      ['a sale that does not exist', 999, 'Venda não encontrada.'],
    ])('%s is refused with one sentence', async (_caso, venda, frase) => {
      await expect(gerarCarne(venda)).rejects.toThrow(frase);
    });

    it('sent by WhatsApp: saved as Carnes/Carne_<sale>_<client>.pdf, shown in its folder, the chat opened with the message', async () => {
      const antes = (await servidor.chamadasShell()).length;
      await enviarWhatsApp(gerarCarne(123));
      const chamadas = (await servidor.chamadasShell()).slice(antes) as { op: string; caminhos?: string[]; endereco?: string }[];
      expect(chamadas.map((c) => c.op)).toEqual(['mostrar_na_pasta', 'abrir_endereco']);
      const caminho = chamadas[0].caminhos![0];
      expect(caminho).toBe(join(servidor.documentos, 'Quintabel', 'Carnes', 'Carne_000123_Maria_Aparecida.pdf'));
      expect(existsSync(caminho)).toBe(true);
      expect([basename(dirname(caminho))]).toEqual(['Carnes']);
      const endereco = new URL(chamadas[1].endereco!);
      expect(endereco.pathname).toBe('/5511987654321');
      expect(endereco.searchParams.get('text')).toMatch(/^Olá Maria! Segue o carnê da venda nº 123: /);
    });
  });

  describe('with a Pix key', () => {
    beforeAll(async () => {
      expect(await salvarPix(PIX)).toBeNull();
    });
    afterAll(async () => {
      expect(await salvarPix(PIX_DESLIGADO)).toBeNull();
    });

    it('each slip has the QR code and the copia e cola for its own missing amount and id', async () => {
      const carne = await gerarCarne(123);
      const esperados = [
        codigoPix(PIX, 180, 'V000123P02')!,
        codigoPix(PIX, 300, 'V000123P03')!,
        codigoPix(PIX, 300, 'V000123P04')!,
      ];
      const pdf = lerPdf(carne.doc);
      expect(acharTodos(pdf, 1, 'Pague com Pix')).toHaveLength(3);
      expect(acharTodos(pdf, 1, 'PIX COPIA E COLA')).toHaveLength(3);
      const semBrancos = textoDaPagina(pdf, 1).replace(/\s/g, '');
      for (const codigo of esperados) expect(semBrancos).toContain(codigo.replace(/\s/g, ''));

      const [lidos] = lerQrDasPaginas(carne.doc);
      expect([...lidos].sort()).toEqual([...esperados].sort());
      expect(lidos.map(lerCodigoPix).sort((a, b) => a.identificador.localeCompare(b.identificador))).toEqual([
        { valor: 180, identificador: 'V000123P02' },
        { valor: 300, identificador: 'V000123P03' },
        { valor: 300, identificador: 'V000123P04' },
      ]);
    });

    it('120 installments: 40 pages, and every QR code on every page reads as its own installment', { timeout: 120000 }, async () => {
      const carne = await gerarCarne(7);
      const pdf = lerPdf(carne.doc);
      expect(pdf.numeroPaginas).toBe(40);
      expect(acharTodos(pdf, 40, 'Parcela 120/120')).toHaveLength(2);
      expect(acharTodos(pdf, 40, 'Carnê de pagamento')).toHaveLength(3);

      const paginas = lerQrDasPaginas(carne.doc);
      expect(paginas).toHaveLength(40);
      paginas.forEach((lidos, k) => {
        const numeros = [3 * k + 1, 3 * k + 2, 3 * k + 3];
        const identificadores = numeros.map((n) => `V000007P${String(n).padStart(2, '0')}`);
        expect(lidos.map(lerCodigoPix).sort((a, b) => a.identificador.localeCompare(b.identificador))).toEqual(
          identificadores.sort().map((identificador) => ({ valor: 100, identificador })),
        );
        expect([...lidos].sort()).toEqual(identificadores.map((id) => codigoPix(PIX, 100, id)!).sort());
      });
    });
  });
});
