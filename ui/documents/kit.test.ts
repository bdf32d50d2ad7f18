import { describe, expect, it, vi } from 'vitest';
import type { jsPDF } from 'jspdf';
import type { Item } from '../data/tipos';
import {
  blocoObservacoes,
  blocoPessoa,
  COR_MARCA,
  COR_SUAVE,
  COR_TEXTO,
  type Cor,
  cabecalhoDocumento,
  fraseDeFecho,
  LIMITE_RODAPE,
  linhaAssinatura,
  linhasDoCliente,
  linhaTotal,
  MM_POR_PONTO,
  novoDocumento,
  rodapeCabe,
  rodapeDocumento,
  tabelaItens,
} from './kit';
import { achar, acharTodos, estiloDe, fontesUsadas, lerPdf, mesmaCor, textoDaPagina, type PdfLido } from '../testes/leitorPdf';
import { clienteDeTeste, empresaDeTeste, ENDERECO_LONGO } from '../testes/dados';
import { logoDeTeste } from '../testes/png';

// Digits for toBeCloseTo: baselines must match within 0.05 mm; left and right ends within
// 0.5 mm, as they carry the writer's rounding of glyph widths.
const NA_ALTURA = 1;
const NA_LARGURA = 0;

/** Font, size and whether the colour is the expected one, of the text on page 1 holding the phrase. */
function estilo(pdf: PdfLido, frase: string, cor: Cor) {
  const lido = estiloDe(pdf, 1, frase);
  return lido && { fonte: lido.fonte, tamanho: lido.tamanho, cor: mesmaCor(lido.cor, cor) };
}

function item(descricao: string, quantidade = 1, valor = 10): Item {
  return { quantidade, descricao, valor_unitario: valor, subtotal: quantidade * valor };
}

const NOME_TRES_LINHAS = 'Padaria, Confeitaria, Rotisseria e Mercearia São João Batista dos Santos Reunidos e Irmãos Albuquerque de Oliveira Ltda';

/** The heights of the full-width rules drawn from now on, read as the writer is asked to draw them. */
function tracosHorizontais(doc: jsPDF): () => number[] {
  const linha = vi.spyOn(doc, 'line');
  return () => linha.mock.calls.filter(([x1, y1, x2, y2]) => x1 === 15 && x2 === 195 && y1 === y2).map(([, y]) => y);
}

describe('cabecalhoDocumento', () => {
  it('puts the company on the left, title, number and date right-aligned at 195, and returns 44', async () => {
    const doc = await novoDocumento();
    expect(cabecalhoDocumento(doc, empresaDeTeste(), 'RECIBO', 42, '2024-03-05')).toBe(44);
    const pdf = lerPdf(doc);

    const nome = achar(pdf, 1, 'Padaria São João');
    expect([nome.x0, nome.base]).toEqual([expect.closeTo(15, NA_ALTURA), expect.closeTo(17, NA_ALTURA)]);
    for (const [texto, base] of [
      ['RECIBO', 17],
      ['Nº 000042', 22.5],
      ['05/03/2024', 26.7],
    ] as const) {
      const trecho = achar(pdf, 1, texto);
      expect(trecho.x1).toBeCloseTo(195, NA_LARGURA);
      expect(trecho.base).toBeCloseTo(base, NA_ALTURA);
    }
    for (const [k, texto] of [
      'CPF/CNPJ: 12.345.678/0001-90',
      'Rua das Flores, 120 · Centro · São Paulo/SP · CEP 01000-000',
      '(11) 3456-7890 · contato@padaria.com.br',
    ].entries()) {
      const trecho = achar(pdf, 1, texto);
      expect([trecho.x0, trecho.base]).toEqual([expect.closeTo(15, NA_ALTURA), expect.closeTo(22.5 + 4.2 * k, NA_ALTURA)]);
    }
    for (const [texto, fonte, tamanho, cor] of [
      ['RECIBO', 'Helvetica-Bold', 15, COR_MARCA],
      ['Padaria São João', 'Helvetica-Bold', 13, COR_TEXTO],
      ['Nº 000042', 'Helvetica', 9, COR_SUAVE],
      ['CPF/CNPJ', 'Helvetica', 8.5, COR_SUAVE],
    ] as const) {
      expect(estilo(pdf, texto, cor)).toEqual({ fonte, tamanho, cor: true });
    }
  });

  it.each([
    ['a logo', 41, logoDeTeste()],
    ['a logo that cannot be decoded', 15, 'data:image/png;base64,AAAAAAAA'],
    ['no logo', 15, ''],
  ])('with %s starts the text column at %d', async (_caso, coluna, logo) => {
    const doc = await novoDocumento();
    cabecalhoDocumento(doc, empresaDeTeste({ logo }), 'RECIBO', 1, '2024-03-05');
    const pdf = lerPdf(doc);
    expect(achar(pdf, 1, 'Padaria São João').x0).toBeCloseTo(coluna, NA_LARGURA);
    expect(achar(pdf, 1, 'CPF/CNPJ: 12.345.678/0001-90').x0).toBeCloseTo(coluna, NA_LARGURA);
  });

  it('moves the detail lines below a company name that wraps', async () => {
    const doc = await novoDocumento();
    const nome = 'Padaria e Confeitaria São João Batista dos Santos Reunidos Ltda';
    cabecalhoDocumento(doc, empresaDeTeste({ nome, logo: logoDeTeste() }), 'COMPROVANTE', 1, '2024-03-05');
    const pdf = lerPdf(doc);
    expect(achar(pdf, 1, 'Padaria').base).toBeCloseTo(17, NA_ALTURA);
    expect(achar(pdf, 1, 'Reunidos').base).toBeCloseTo(17 + 5.27, NA_ALTURA);
    expect(achar(pdf, 1, 'CPF/CNPJ: 12.345.678/0001-90').base).toBeCloseTo(22.5 + 5.27, NA_ALTURA);
    expect(achar(pdf, 1, 'contato@padaria.com.br').base).toBeCloseTo(22.5 + 5.27 + 8.4, NA_ALTURA);
    expect(achar(pdf, 1, 'Santos').x1).toBeLessThan(achar(pdf, 1, 'COMPROVANTE').x0);
  });

  // Baselines of the CPF/CNPJ line, the first and the last word of the address, the contact line.
  it.each([
    ['lines that do not wrap', {}, [22.5, 26.7, 26.7, 30.9], 38],
    ['an address wider than 115 mm', { ...ENDERECO_LONGO }, [22.5, 26.7, 30.15, 34.35], 41.45],
    ['a company name of three lines', { nome: NOME_TRES_LINHAS }, [33.05, 37.25, 37.25, 41.45], 48.55],
  ])('with %s the detail lines and the rule move down as far as the wrapping pushes them', async (_caso, mudancas, bases, regua) => {
    const empresa = empresaDeTeste(mudancas);
    const doc = await novoDocumento();
    const tracos = tracosHorizontais(doc);
    const fim = cabecalhoDocumento(doc, empresa, 'ORÇAMENTO', 3, '2024-03-05');
    const pdf = lerPdf(doc);
    const linhas = [`CPF/CNPJ: ${empresa.cpf_cnpj}`, `${empresa.rua},`, empresa.cep, empresa.email].map((frase) => achar(pdf, 1, frase));
    expect(linhas.map((trecho) => trecho.base)).toEqual(bases.map((base) => expect.closeTo(base, NA_ALTURA)));
    // No line's letters reach up to the baseline of the line above.
    for (const [acima, abaixo] of [[0, 1], [2, 3]]) expect(linhas[abaixo].topo).toBeGreaterThan(linhas[acima].base);
    expect(tracos()).toEqual([expect.closeTo(regua, 2)]);
    expect(fim).toBeCloseTo(regua + 6, 2);
  });

  it.each([
    [7, 'Nº 000007'],
    [1234567, 'Nº 1234567'],
  ])('number %d prints %s; absent lines take no room; an empty date prints —', async (numero, texto) => {
    const doc = await novoDocumento();
    const soTelefone = empresaDeTeste({ cpf_cnpj: '', rua: '', numero: '', bairro: '', cidade: '', estado: '', cep: '', email: '' });
    cabecalhoDocumento(doc, soTelefone, 'DESPESA', numero, '');
    const pdf = lerPdf(doc);
    expect(achar(pdf, 1, texto).x1).toBeCloseTo(195, NA_LARGURA);
    expect(achar(pdf, 1, '(11) 3456-7890').base).toBeCloseTo(22.5, NA_ALTURA);
    expect(achar(pdf, 1, '—').base).toBeCloseTo(26.7, NA_ALTURA);
  });
});

describe('linhasDoCliente and blocoPessoa', () => {
  it.each([
    ['no record', undefined, []],
    ['an empty record', clienteDeTeste(), []],
    ['the same WhatsApp as the telephone', clienteDeTeste({ telefone: '(11) 98765-4321', whatsapp: '(11) 98765-4321' }), ['(11) 98765-4321']],
    [
      'every field',
      clienteDeTeste({
        cpf_cnpj: '123.456.789-01',
        telefone: '(11) 3456-7890',
        whatsapp: '(11) 98765-4321',
        email: 'oficina@exemplo.com',
        rua: 'Rua A',
        numero: '10',
        cidade: 'Santos',
        estado: 'SP',
      }),
      [
        'CPF/CNPJ: 123.456.789-01',
        '(11) 3456-7890  ·  WhatsApp (11) 98765-4321  ·  oficina@exemplo.com',
        'Rua A, 10 · Santos/SP',
      ],
    ],
  ])('%s', (_caso, cliente, linhas) => {
    expect(linhasDoCliente(cliente)).toEqual(linhas);
  });

  it('draws label, name and the non-empty lines at their places and returns the block end', async () => {
    const doc = await novoDocumento();
    expect(blocoPessoa(doc, 44, 'Cliente', 'Oficina Três Irmãos', ['Linha A', '', 'Linha B'])).toBeCloseTo(44 + 12 + 8.4);
    expect(blocoPessoa(doc, 100, 'Fornecedor', 'Papelaria Central', [])).toBe(112);
    const pdf = lerPdf(doc);
    for (const [texto, x, base] of [
      ['CLIENTE', 15, 44],
      ['Oficina Três Irmãos', 15, 49],
      ['Linha A', 15, 53.5],
      ['Linha B', 15, 57.7],
      ['FORNECEDOR', 15, 100],
    ] as const) {
      const trecho = achar(pdf, 1, texto);
      expect([trecho.x0, trecho.base]).toEqual([expect.closeTo(x, NA_LARGURA), expect.closeTo(base, NA_ALTURA)]);
    }
  });

  it('moves the lines below a detail line wider than the page down, and the block end with them', async () => {
    const doc = await novoDocumento();
    const longa = `${'Rodovia Governador Doutor Adhemar Pereira de Barros, Km 127 · '.repeat(3)}Campinas/SP`;
    const fim = blocoPessoa(doc, 44, 'Cliente', 'Oficina Três Irmãos', ['Linha A', longa, 'Linha B']);
    const pdf = lerPdf(doc);
    const quebra = 1.15 * 8.5 * (25.4 / 72);
    expect(achar(pdf, 1, 'Campinas/SP').base).toBeCloseTo(53.5 + 4.2 + quebra, NA_ALTURA);
    expect(achar(pdf, 1, 'Linha B').base).toBeCloseTo(53.5 + 8.4 + quebra, NA_ALTURA);
    expect(fim).toBeCloseTo(44 + 12 + 3 * 4.2 + quebra, 2);
  });

  it('wraps a name wider than the page and moves the lines below it', async () => {
    const doc = await novoDocumento();
    const nome = 'Associação Beneficente dos Moradores e Comerciantes Unidos do Bairro Jardim das Acácias';
    const fim = blocoPessoa(doc, 44, 'Cliente', nome, ['Linha A']);
    const pdf = lerPdf(doc);
    const palavras = pdf.paginas[0].flat();
    expect(Math.max(...palavras.map((palavra) => palavra.x1))).toBeLessThanOrEqual(195 + NA_LARGURA);
    const linhaA = achar(pdf, 1, 'Linha A');
    const ultimaDoNome = achar(pdf, 1, 'Acácias');
    expect(linhaA.topo).toBeGreaterThan(ultimaDoNome.base);
    expect(fim).toBeCloseTo(linhaA.base + 2.5 + 4.2, NA_ALTURA);
  });
});

describe('tabelaItens', () => {
  it('prints quantities, descriptions and money in their columns and returns the bottom edge', async () => {
    const doc = await novoDocumento();
    const longa = 'Pintura completa da fachada com massa corrida, duas demãos de selador e três de tinta acrílica fosca';
    const fim = tabelaItens(doc, 60, [item('Pão francês', 2, 0.75), item(longa, 1.5, 1234.5)]);
    const pdf = lerPdf(doc);

    const cabecalho = achar(pdf, 1, 'Valor unit.');
    expect(cabecalho.x0).toBeCloseTo(15 + 16 + 100 + 2.5, NA_LARGURA);
    expect(estilo(pdf, 'Subtotal', COR_SUAVE)).toEqual({ fonte: 'Helvetica-Bold', tamanho: 8, cor: true });

    const dois = achar(pdf, 1, '2');
    expect((dois.x0 + dois.x1) / 2).toBeCloseTo(23, NA_LARGURA);
    expect(achar(pdf, 1, '1,5').base).toBeGreaterThan(dois.base);
    expect(achar(pdf, 1, 'Pão francês').x0).toBeCloseTo(33.5, NA_LARGURA);
    expect(achar(pdf, 1, 'R$ 1,50').x1).toBeCloseTo(192.5, NA_LARGURA);
    expect(achar(pdf, 1, 'R$ 1.851,75').x1).toBeCloseTo(192.5, NA_LARGURA);
    expect(estilo(pdf, 'Pão francês', COR_TEXTO)).toEqual({ fonte: 'Helvetica', tamanho: 9, cor: true });

    const descricao = pdf.paginas[0].flat().filter((palavra) => palavra.x0 > 31 && palavra.x1 < 131 && palavra.base > 70);
    expect(descricao.map((palavra) => palavra.texto).join(' ')).toContain('fosca');
    expect(Math.max(...descricao.map((palavra) => palavra.x1))).toBeLessThanOrEqual(131 - 2.5 + NA_LARGURA);
    expect(new Set(descricao.map((palavra) => palavra.base.toFixed(1))).size).toBeGreaterThan(1);
    expect(fim).toBeGreaterThan(Math.max(...descricao.map((palavra) => palavra.base)));
  });

  it('continues a long table on the next page under a repeated head row', async () => {
    const doc = await novoDocumento();
    const itens = Array.from({ length: 40 }, (_, i) => item(`Produto ${i + 1}`));
    const fim = tabelaItens(doc, 120, itens);
    expect(doc.getNumberOfPages()).toBe(2);
    expect(doc.getCurrentPageInfo().pageNumber).toBe(2);
    rodapeDocumento(doc, empresaDeTeste());
    const pdf = lerPdf(doc);

    const cabecalho = achar(pdf, 2, 'Qtd');
    expect(cabecalho.topo).toBeGreaterThan(14.11);
    expect(cabecalho.topo).toBeLessThan(14.11 + 2.2 + 1);
    const ultimo = achar(pdf, 2, 'Produto 40');
    expect(fim).toBeGreaterThan(ultimo.base);
    expect(fim).toBeLessThan(ultimo.base + 5);
    for (const palavra of pdf.paginas[0].flat().filter((p) => p.texto.startsWith('Produto'))) {
      expect(palavra.base).toBeLessThan(282.89);
    }
    expect(achar(pdf, 1, 'Página 1 de 2').x1).toBeCloseTo(195, NA_LARGURA);
    expect(achar(pdf, 2, 'Página 2 de 2').base).toBeCloseTo(287.5, NA_ALTURA);
  });

  it('starts the whole table on the next page when not even its head row fits', async () => {
    const doc = await novoDocumento();
    const fim = tabelaItens(doc, 276, [item('Único')]);
    const pdf = lerPdf(doc);
    expect(acharTodos(pdf, 1, 'Qtd')).toHaveLength(0);
    expect(achar(pdf, 2, 'Único').base).toBeLessThan(30);
    expect(fim).toBeLessThan(40);
  });
});

describe('total lines, observations, signature and footer', () => {
  it('right-aligns label and value at 155 and 195 and advances by 7 or 5.5', async () => {
    const doc = await novoDocumento();
    expect(linhaTotal(doc, 100, 'Total', 'R$\u00a01.234,50', true)).toBe(107);
    expect(linhaTotal(doc, 107, 'Pagamento', 'À vista · Pix')).toBe(112.5);
    const pdf = lerPdf(doc);
    for (const [texto, x, base, fonte] of [
      ['Total', 155, 100, 'Helvetica-Bold'],
      ['R$ 1.234,50', 195, 100, 'Helvetica-Bold'],
      ['Pagamento', 155, 107, 'Helvetica'],
      ['À vista · Pix', 195, 107, 'Helvetica'],
    ] as const) {
      const trecho = achar(pdf, 1, texto);
      expect([trecho.x1, trecho.base]).toEqual([expect.closeTo(x, NA_LARGURA), expect.closeTo(base, NA_ALTURA)]);
      expect(estiloDe(pdf, 1, texto)?.fonte).toBe(fonte);
    }
  });

  it('moves a label left of a value too wide for its 40 mm', async () => {
    const doc = await novoDocumento();
    linhaTotal(doc, 100, 'Pagamento', 'Parcelado (12x) · Cartão de crédito');
    const pdf = lerPdf(doc);
    const valor = achar(pdf, 1, 'Parcelado (12x) · Cartão de crédito');
    expect(valor.x1).toBeCloseTo(195, NA_LARGURA);
    expect(achar(pdf, 1, 'Pagamento').x1).toBeLessThan(valor.x0 - 2);
  });

  it('draws nothing for blank observations and the heading with the lines otherwise', async () => {
    const doc = await novoDocumento();
    expect(blocoObservacoes(doc, 100, '  \n \n ')).toBe(100);
    expect(blocoObservacoes(doc, 150, 'Entregar pela manhã.\nPortão azul.')).toBeCloseTo(150 + 7 + 8.6);
    const pdf = lerPdf(doc);
    expect(acharTodos(pdf, 1, 'OBSERVAÇÕES').map((trecho) => trecho.base)).toEqual([expect.closeTo(150, NA_ALTURA)]);
    expect(achar(pdf, 1, 'Entregar pela manhã.').base).toBeCloseTo(155, NA_ALTURA);
    expect(achar(pdf, 1, 'Portão azul.').base).toBeCloseTo(158.65, NA_ALTURA);
  });

  it('moves totals, observations and a closing sentence that would run into the footer to a new page', async () => {
    const doc = await novoDocumento();
    expect(linhaTotal(doc, 276, 'Total', 'R$ 10,00', true)).toBe(283);
    expect(linhaTotal(doc, 283, 'Pagamento', 'À vista')).toBe(25.5);
    const linhas = ['Linha um', 'Linha dois', 'Linha três', 'Linha quatro', 'Linha cinco'];
    const entrelinha = 1.15 * 9 * (25.4 / 72);
    expect(blocoObservacoes(doc, 262, linhas.join('\n'))).toBeCloseTo(20 - 5 - 4 * entrelinha + 7 + 4.3 * 5);
    expect(blocoObservacoes(doc, 277, 'Só uma linha')).toBeCloseTo(20 + 7 + 4.3);
    const frase = `Recebemos de ${'Oficina Três Irmãos e '.repeat(8)}Filhos.`;
    expect(fraseDeFecho(doc, 100, frase)).toBe(100);
    expect(fraseDeFecho(doc, 278, frase)).toBe(20);
    const pdf = lerPdf(doc);

    expect(pdf.numeroPaginas).toBe(5);
    for (const [texto, pagina, base] of [
      ['Total', 1, 276],
      ['Pagamento', 2, 20],
      ['OBSERVAÇÕES', 2, 262],
      ['Linha quatro', 2, 262 + 5 + 3 * entrelinha],
      ['Linha cinco', 3, 20],
      ['Só uma linha', 4, 25],
    ] as const) {
      expect(achar(pdf, pagina, texto).base).toBeCloseTo(base, NA_ALTURA);
    }
    expect(achar(pdf, 4, 'OBSERVAÇÕES').base).toBeCloseTo(20, NA_ALTURA);
    expect(achar(pdf, 4, 'Recebemos de').base).toBeCloseTo(100, NA_ALTURA);
    expect(achar(pdf, 5, 'Recebemos de').base).toBeCloseTo(20, NA_ALTURA);
    expect(achar(pdf, 5, 'Filhos.').base).toBeCloseTo(20 + entrelinha, NA_ALTURA);
    for (const pagina of pdf.paginas) {
      expect(Math.max(...pagina.flat().map((palavra) => palavra.base))).toBeLessThanOrEqual(280 + 0.05);
    }
  });

  it.each([
    [100, 1, 254.5],
    [257, 1, 279.5],
    [258, 2, 44.5],
  ])('a signature after position %d goes on page %d with the name at %d', async (y, pagina, base) => {
    const doc = await novoDocumento();
    linhaAssinatura(doc, y, 'Padaria São João');
    rodapeDocumento(doc, empresaDeTeste());
    const pdf = lerPdf(doc);
    const nome = achar(pdf, pagina, 'Padaria São João');
    expect((nome.x0 + nome.x1) / 2).toBeCloseTo(105, NA_LARGURA);
    expect(nome.base).toBeCloseTo(base, NA_ALTURA);
    expect(pdf.numeroPaginas).toBe(pagina);
    expect(achar(pdf, pagina, `Página ${pagina} de ${pagina}`).base).toBeCloseTo(287.5, NA_ALTURA);
    expect(achar(pdf, pagina, 'Obrigado pela preferência!').x0).toBeCloseTo(15, NA_LARGURA);
  });

  it('draws only with Helvetica and Helvetica-Bold on an A4 page', async () => {
    const doc = await novoDocumento();
    let y = cabecalhoDocumento(doc, empresaDeTeste({ logo: logoDeTeste() }), 'ORÇAMENTO', 3, '2024-03-05');
    y = blocoPessoa(doc, y, 'Cliente', 'Oficina Três Irmãos', linhasDoCliente(clienteDeTeste({ telefone: '1' })));
    y = tabelaItens(doc, y + 2, [item('Serviço')]);
    y = linhaTotal(doc, y + 7, 'Total', 'R$ 10,00', true);
    y = blocoObservacoes(doc, y + 6, 'Obs.');
    linhaAssinatura(doc, y, 'Padaria São João');
    rodapeDocumento(doc, empresaDeTeste());
    const pdf = lerPdf(doc);
    expect(pdf.tamanhoPagina).toEqual([expect.closeTo(210, 0), expect.closeTo(297, 0)]);
    expect(fontesUsadas(pdf)).toEqual(['Helvetica', 'Helvetica-Bold']);
    expect(textoDaPagina(pdf, 1)).toContain('ORÇAMENTO');
  });
});

describe('the footer text limit', () => {
  const palavras = 'GARANTIA DE NOVENTA DIAS EM TODOS OS SERVIÇOS · PIX: CONTATO@PADARIA.COM.BR · OBRIGADO PELA PREFERÊNCIA ·';
  const repetir = (texto: string, tamanho: number) => texto.repeat(Math.ceil(tamanho / texto.length)).slice(0, tamanho);
  const casos = {
    nothing: '',
    'the usual kind of text': 'Garantia de 90 dias · Pix: sua-chave',
    'upper-case words at the length limit': repetir(palavras, LIMITE_RODAPE),
    'the widest letter at the length limit': 'W'.repeat(LIMITE_RODAPE),
    'one character over the limit': repetir('a', LIMITE_RODAPE + 1),
    'signs wider than any letter, within the length': '@'.repeat(LIMITE_RODAPE),
    'long words that each take a line of their own': Array(4).fill('W'.repeat(35)).join(' '),
  };

  it.each([
    ['nothing', true],
    ['the usual kind of text', true],
    ['upper-case words at the length limit', true],
    ['the widest letter at the length limit', true],
    ['one character over the limit', false],
    ['signs wider than any letter, within the length', false],
    ['long words that each take a line of their own', false],
  ] as const)('%s: fits %s', async (caso, cabe) => {
    expect(await rodapeCabe(casos[caso])).toBe(cabe);
  });

  // The documents themselves, read back: what the limit lets through stays on the paper in
  // at most three lines; what it refuses prints a fourth line at the paper's bottom edge.
  const DESCIDA_RODAPE = 7.5 * 0.207 * MM_POR_PONTO;
  it.each([
    ['upper-case words at the length limit', true],
    ['the widest letter at the length limit', true],
    ['signs wider than any letter, within the length', false],
    ['long words that each take a line of their own', false],
  ] as const)('%s: printed on the page %s', async (caso, dentro) => {
    const doc = await novoDocumento();
    rodapeDocumento(doc, empresaDeTeste({ rodape: casos[caso] }));
    const pdf = lerPdf(doc);
    const [, altura] = pdf.tamanhoPagina;
    const linhas = pdf.paginas[0].filter((linha) => linha.some((palavra) => palavra.x0 < 170 && palavra.base > 285));
    const ultima = Math.max(...linhas.map((linha) => linha[0].base));
    if (dentro) {
      expect(linhas.length).toBeLessThanOrEqual(3);
      expect(ultima + DESCIDA_RODAPE).toBeLessThan(altura);
    } else {
      expect(linhas.length).toBe(4);
      expect(ultima + DESCIDA_RODAPE).toBeGreaterThan(altura);
    }
  });
});
