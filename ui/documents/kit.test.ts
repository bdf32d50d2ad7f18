import { describe, expect, it, vi } from 'vitest';
import type { jsPDF } from 'jspdf';
import type { Empresa, Item } from '../data/tipos';
import {
  blocoObservacoes,
  blocoPessoa,
  COR_MARCA,
  COR_SUAVE,
  COR_TEXTO,
  type Cor,
  cabecalhoDocumento,
  DIREITA,
  entrelinha,
  fraseDeFecho,
  LIMITE_RODAPE,
  LINHAS_RODAPE,
  linhaAssinatura,
  linhasDoCliente,
  linhaTotal,
  MARGEM,
  novoDocumento,
  rodapeCabe,
  rodapeDocumento,
  tabelaItens,
} from './kit';
import {
  achar,
  acharTodos,
  estiloDe,
  fontesUsadas,
  lerPdf,
  mesmaCor,
  textoDaPagina,
  type PdfLido,
  type Trecho,
} from '../testes/leitorPdf';
import { clienteDeTeste, empresaDeTeste, ENDERECO_LONGO } from '../testes/dados';
import { logoDeTeste } from '../testes/png';

// Digits for toBeCloseTo: baselines must match within 0.05 mm; left and right ends within
// 0.5 mm, as they carry the writer's rounding of glyph widths.
const NA_ALTURA = 1;
const NA_LARGURA = 0;
/** The same rounding, for the ends of text that must not pass a margin. */
const FOLGA_LARGURA = 0.5;

/** Font, size and whether the colour is the expected one, of the text on page 1 holding the phrase. */
function estilo(pdf: PdfLido, frase: string, cor: Cor) {
  const lido = estiloDe(pdf, 1, frase);
  return lido && { fonte: lido.fonte, tamanho: lido.tamanho, cor: mesmaCor(lido.cor, cor) };
}

/** Line height of the text holding the phrase, at the size it was printed in. */
function entrelinhaDe(pdf: PdfLido, pagina: number, frase: string): number {
  return entrelinha(estiloDe(pdf, pagina, frase)?.tamanho ?? Number.NaN);
}

function item(descricao: string, quantidade = 1, valor = 10): Item {
  return { quantidade, descricao, valor_unitario: valor, subtotal: quantidade * valor };
}

const NOME_TRES_LINHAS = 'Padaria, Confeitaria, Rotisseria e Mercearia São João Batista dos Santos Reunidos e Irmãos Albuquerque de Oliveira Ltda';

/** Lowest point of a word's letters: Helvetica descends 0.207 of its size where it rises 0.718. */
function fundo(trecho: Trecho): number {
  return trecho.base + (trecho.base - trecho.topo) * (0.207 / 0.718);
}

/** Lines read top to bottom, each starting below the lowest letters of the one above. */
function esperarEmOrdem(linhas: Trecho[]): void {
  for (let k = 1; k < linhas.length; k++) {
    expect(linhas[k].topo, `"${linhas[k].texto}" sob "${linhas[k - 1].texto}"`).toBeGreaterThan(fundo(linhas[k - 1]));
  }
}

function palavrasDe(pdf: PdfLido, pagina: number): Trecho[] {
  return (pdf.paginas[pagina - 1] ?? []).flat();
}

/**
 * The page's text keeps within the side margins, and above the bottom margin where the footer
 * begins; the footer, when there is one, is all that lies below that line (in its texts %p
 * stands for the page and %n for the page count).
 */
function esperarNasMargens(pdf: PdfLido, rodape: string[] = []): void {
  const [, altura] = pdf.tamanhoPagina;
  pdf.paginas.forEach((_, indice) => {
    const palavras = palavrasDe(pdf, indice + 1);
    expect(Math.min(...palavras.map((palavra) => palavra.x0))).toBeGreaterThanOrEqual(MARGEM - FOLGA_LARGURA);
    expect(Math.max(...palavras.map((palavra) => palavra.x1))).toBeLessThanOrEqual(DIREITA + FOLGA_LARGURA);
    const abaixo = palavras.filter((palavra) => fundo(palavra) > altura - MARGEM);
    expect(abaixo.map((palavra) => palavra.texto).join(' ')).toBe(
      rodape.map((texto) => texto.replace('%p', String(indice + 1)).replace('%n', String(pdf.numeroPaginas))).join(' '),
    );
  });
}

/** The heights of the full-width rules drawn from now on, read as the writer is asked to draw them. */
function tracosHorizontais(doc: jsPDF): () => number[] {
  const linha = vi.spyOn(doc, 'line');
  return () => linha.mock.calls.filter(([x1, y1, x2, y2]) => x1 === MARGEM && x2 === DIREITA && y1 === y2).map(([, y]) => y);
}

async function desenharCabecalho(empresa: Empresa, titulo = 'RECIBO', numero: number | null = 42, data = '2024-03-05') {
  const doc = await novoDocumento();
  const tracos = tracosHorizontais(doc);
  const fim = cabecalhoDocumento(doc, empresa, titulo, numero, data);
  const reguas = tracos();
  expect(reguas).toHaveLength(1);
  return { pdf: lerPdf(doc), fim, regua: reguas[0] };
}

const DETALHES = [
  'CPF/CNPJ: 12.345.678/0001-90',
  'Rua das Flores, 120 · Centro · São Paulo/SP · CEP 01000-000',
  '(11) 3456-7890 · contato@padaria.com.br',
];

describe('cabecalhoDocumento', () => {
  it('puts the company on the left margin and title, number and date on the right edge, row by row above its rule', async () => {
    const doc = await novoDocumento();
    const tracos = tracosHorizontais(doc);
    const fim = cabecalhoDocumento(doc, empresaDeTeste(), 'RECIBO', 42, '2024-03-05');
    const [regua, ...outras] = tracos();
    blocoPessoa(doc, fim, 'Cliente', 'Oficina Três Irmãos', []);
    const pdf = lerPdf(doc);
    expect(outras).toEqual([]);

    const esquerda = ['Padaria São João', ...DETALHES].map((texto) => achar(pdf, 1, texto));
    const direita = ['RECIBO', 'Nº 000042', '05/03/2024'].map((texto) => achar(pdf, 1, texto));
    expect(esquerda.map((trecho) => trecho.x0)).toEqual(esquerda.map(() => expect.closeTo(MARGEM, NA_LARGURA)));
    expect(direita.map((trecho) => trecho.x1)).toEqual(direita.map(() => expect.closeTo(DIREITA, NA_LARGURA)));
    esperarEmOrdem(esquerda);
    esperarEmOrdem(direita);
    // Name and title share the first row, the number and the date the next two detail rows,
    // and the detail rows are evenly spaced.
    expect(direita.map((trecho) => trecho.base)).toEqual(esquerda.slice(0, 3).map((trecho) => expect.closeTo(trecho.base, NA_ALTURA)));
    const [, cpf, endereco, contato] = esquerda;
    expect(contato.base - endereco.base).toBeCloseTo(endereco.base - cpf.base, NA_ALTURA);

    // The rule runs under the whole header, and a block drawn from the returned position starts below it.
    const proximo = achar(pdf, 1, 'CLIENTE');
    expect(regua).toBeGreaterThan(Math.max(...palavrasDe(pdf, 1).filter((palavra) => palavra.base < proximo.topo).map(fundo)));
    expect(proximo.base).toBeCloseTo(fim, NA_ALTURA);
    expect(proximo.topo).toBeGreaterThan(regua);
    esperarNasMargens(pdf);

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
    ['a logo', logoDeTeste(), true],
    ['a logo that cannot be decoded', 'data:image/png;base64,AAAAAAAA', false],
    ['no logo', '', false],
  ])('with %s starts the text column beside the logo drawn, or at the margin', async (_caso, logo, desenhada) => {
    const doc = await novoDocumento();
    const imagem = vi.spyOn(doc, 'addImage');
    const tracos = tracosHorizontais(doc);
    cabecalhoDocumento(doc, empresaDeTeste({ logo }), 'RECIBO', 1, '2024-03-05');
    const pdf = lerPdf(doc);
    const nome = achar(pdf, 1, 'Padaria São João');
    expect(achar(pdf, 1, 'CPF/CNPJ: 12.345.678/0001-90').x0).toBeCloseTo(nome.x0, NA_LARGURA);

    const desenhadas = imagem.mock.calls.filter((_, k) => imagem.mock.results[k].type === 'return');
    expect(desenhadas).toHaveLength(desenhada ? 1 : 0);
    if (desenhada) {
      const [, , x, y, largura, altura] = desenhadas[0] as unknown as [unknown, unknown, number, number, number, number];
      expect(x).toBeCloseTo(MARGEM, NA_LARGURA);
      expect(nome.x0).toBeGreaterThan(x + largura);
      expect(y + altura).toBeLessThan(tracos()[0]);
    } else {
      expect(nome.x0).toBeCloseTo(MARGEM, NA_LARGURA);
    }
  });

  it('moves the detail lines below a company name that wraps, clear of the title', async () => {
    const nome = 'Padaria e Confeitaria São João Batista dos Santos Reunidos Ltda';
    const inteiro = await desenharCabecalho(empresaDeTeste({ logo: logoDeTeste() }), 'COMPROVANTE', 1);
    const { pdf } = await desenharCabecalho(empresaDeTeste({ nome, logo: logoDeTeste() }), 'COMPROVANTE', 1);

    const primeira = achar(pdf, 1, 'Padaria');
    const segunda = achar(pdf, 1, 'Reunidos');
    expect(primeira.base).toBeCloseTo(achar(pdf, 1, 'COMPROVANTE').base, NA_ALTURA);
    expect(segunda.base - primeira.base).toBeCloseTo(entrelinhaDe(pdf, 1, 'Padaria'), NA_ALTURA);
    const detalhes = [DETALHES[0], 'contato@padaria.com.br'];
    esperarEmOrdem([primeira, segunda, ...detalhes.map((texto) => achar(pdf, 1, texto))]);
    for (const texto of detalhes) {
      expect(achar(pdf, 1, texto).base).toBeCloseTo(achar(inteiro.pdf, 1, texto).base + (segunda.base - primeira.base), NA_ALTURA);
    }
    expect(achar(pdf, 1, 'Santos').x1).toBeLessThan(achar(pdf, 1, 'COMPROVANTE').x0);
  });

  // Extra lines taken by the company name and by the address, and what they push down: the
  // detail rows below them, the rule, and with it the position the header returns.
  it.each([
    ['an address wider than the detail column', { ...ENDERECO_LONGO }, 0, 1],
    ['a company name of three lines', { nome: NOME_TRES_LINHAS }, 2, 0],
  ])('with %s the detail lines and the rule move down as far as the wrapping pushes them', async (_caso, mudancas, doNome, doEndereco) => {
    const empresa = empresaDeTeste(mudancas);
    const inteiro = await desenharCabecalho(empresaDeTeste());
    const { pdf, fim, regua } = await desenharCabecalho(empresa, 'ORÇAMENTO', 3);
    const frases = [`CPF/CNPJ: ${empresa.cpf_cnpj}`, `${empresa.rua},`, empresa.cep, empresa.email];
    const [cpf, rua, cep, contato] = frases.map((frase) => achar(pdf, 1, frase));
    esperarEmOrdem([cpf, rua]);
    esperarEmOrdem([cep, contato]);

    const nome = doNome * entrelinhaDe(pdf, 1, empresa.nome.split(' ')[0]);
    const endereco = doEndereco * entrelinhaDe(pdf, 1, empresa.rua);
    // The right column never moves, so it marks where each detail row sits unwrapped.
    const numero = achar(pdf, 1, 'Nº 000003').base;
    const data = achar(pdf, 1, '05/03/2024').base;
    expect([cpf, rua, cep, contato].map((trecho) => trecho.base)).toEqual(
      [numero + nome, data + nome, data + nome + endereco, 2 * data - numero + nome + endereco].map((base) =>
        expect.closeTo(base, NA_ALTURA),
      ),
    );
    // The rule and the returned position keep the distances an unwrapped header has.
    const contatoInteiro = achar(inteiro.pdf, 1, 'contato@padaria.com.br').base;
    expect(regua - contato.base).toBeCloseTo(inteiro.regua - contatoInteiro, 2);
    expect(fim - regua).toBeCloseTo(inteiro.fim - inteiro.regua, 2);
  });

  it.each([
    [7, 'Nº 000007'],
    [1234567, 'Nº 1234567'],
  ])('number %d prints %s; absent lines take no room and the header keeps its height; an empty date prints —', async (numero, texto) => {
    const soTelefone = empresaDeTeste({ cpf_cnpj: '', rua: '', numero: '', bairro: '', cidade: '', estado: '', cep: '', email: '' });
    const { pdf, fim, regua } = await desenharCabecalho(soTelefone, 'DESPESA', numero, '');
    const inteiro = await desenharCabecalho(empresaDeTeste(), 'DESPESA', numero);
    const lido = achar(pdf, 1, texto);
    expect(lido.x1).toBeCloseTo(DIREITA, NA_LARGURA);
    const telefone = achar(pdf, 1, '(11) 3456-7890');
    expect([telefone.x0, telefone.base]).toEqual([expect.closeTo(MARGEM, NA_LARGURA), expect.closeTo(lido.base, NA_ALTURA)]);
    const semData = achar(pdf, 1, '—');
    const data = achar(inteiro.pdf, 1, '05/03/2024');
    expect([semData.x1, semData.base]).toEqual([expect.closeTo(DIREITA, NA_LARGURA), expect.closeTo(data.base, NA_ALTURA)]);
    expect(regua).toBeCloseTo(inteiro.regua, 2);
    expect(fim).toBeCloseTo(inteiro.fim, 2);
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

  async function desenharPessoa(nome: string, linhas: string[]) {
    const doc = await novoDocumento();
    const fim = blocoPessoa(doc, 44, 'Cliente', nome, linhas);
    return { pdf: lerPdf(doc), fim };
  }

  it('draws label, name and the non-empty lines down from its position and returns an end the next block starts below', async () => {
    const doc = await novoDocumento();
    const fim = blocoPessoa(doc, 44, 'Cliente', 'Oficina Três Irmãos', ['Linha A', '', 'Linha B']);
    const fimSeguinte = blocoPessoa(doc, fim, 'Fornecedor', 'Papelaria Central', []);
    const pdf = lerPdf(doc);
    const textos = ['CLIENTE', 'Oficina Três Irmãos', 'Linha A', 'Linha B', 'FORNECEDOR', 'Papelaria Central'];
    const trechos = textos.map((texto) => achar(pdf, 1, texto));
    expect(trechos.map((trecho) => trecho.x0)).toEqual(trechos.map(() => expect.closeTo(MARGEM, NA_LARGURA)));
    esperarEmOrdem(trechos);
    const [cliente, , linhaA, linhaB, fornecedor, papelaria] = trechos;
    expect([cliente.base, fornecedor.base]).toEqual([expect.closeTo(44, NA_ALTURA), expect.closeTo(fim, NA_ALTURA)]);
    expect(fimSeguinte).toBeGreaterThan(fundo(papelaria));

    // The empty line takes no room, and each line drawn adds one line step to the block.
    const semVazia = await desenharPessoa('Oficina Três Irmãos', ['Linha A', 'Linha B']);
    const semLinhas = await desenharPessoa('Oficina Três Irmãos', []);
    expect(achar(semVazia.pdf, 1, 'Linha B').base).toBeCloseTo(linhaB.base, NA_ALTURA);
    expect(fim).toBeCloseTo(semVazia.fim, 2);
    expect(fim - semLinhas.fim).toBeCloseTo(2 * (linhaB.base - linhaA.base), NA_ALTURA);
  });

  it('moves the lines below a detail line wider than the page down, and the block end with them', async () => {
    const longa = `${'Rodovia Governador Doutor Adhemar Pereira de Barros, Km 127 · '.repeat(3)}Campinas/SP`;
    const { pdf, fim } = await desenharPessoa('Oficina Três Irmãos', ['Linha A', longa, 'Linha B']);
    const curta = await desenharPessoa('Oficina Três Irmãos', ['Linha A', 'Campinas/SP', 'Linha B']);
    esperarNasMargens(pdf);

    const inicio = acharTodos(pdf, 1, 'Rodovia Governador').sort((a, b) => a.base - b.base)[0];
    const continuacao = achar(pdf, 1, 'Campinas/SP');
    esperarEmOrdem([achar(pdf, 1, 'Linha A'), inicio, continuacao, achar(pdf, 1, 'Linha B')]);
    const quebra = continuacao.base - inicio.base;
    expect(quebra).toBeCloseTo(entrelinhaDe(pdf, 1, 'Linha A'), NA_ALTURA);
    expect(inicio.base).toBeCloseTo(achar(curta.pdf, 1, 'Campinas/SP').base, NA_ALTURA);
    expect(achar(pdf, 1, 'Linha B').base).toBeCloseTo(achar(curta.pdf, 1, 'Linha B').base + quebra, NA_ALTURA);
    expect(fim).toBeCloseTo(curta.fim + quebra, 2);
  });

  it('wraps a name wider than the page and moves the lines below it', async () => {
    const nome = 'Associação Beneficente dos Moradores e Comerciantes Unidos do Bairro Jardim das Acácias e Vila Esperança';
    const { pdf, fim } = await desenharPessoa(nome, ['Linha A']);
    const curto = await desenharPessoa('Oficina Três Irmãos', ['Linha A']);
    esperarNasMargens(pdf);

    const primeiraDoNome = achar(pdf, 1, 'Associação');
    const ultimaDoNome = achar(pdf, 1, 'Esperança');
    const linhaA = achar(pdf, 1, 'Linha A');
    esperarEmOrdem([primeiraDoNome, ultimaDoNome, linhaA]);
    expect(primeiraDoNome.base).toBeCloseTo(achar(curto.pdf, 1, 'Oficina Três Irmãos').base, NA_ALTURA);
    expect(linhaA.base - achar(curto.pdf, 1, 'Linha A').base).toBeCloseTo(ultimaDoNome.base - primeiraDoNome.base, NA_ALTURA);
    expect(fim - linhaA.base).toBeCloseTo(curto.fim - achar(curto.pdf, 1, 'Linha A').base, 2);
  });
});

/** Forty one-line items from y = 120: more than the rest of the first page holds. */
async function tabelaLonga() {
  const doc = await novoDocumento();
  const itens = Array.from({ length: 40 }, (_, i) => item(`Produto ${i + 1}`));
  const fim = tabelaItens(doc, 120, itens);
  return { doc, itens, fim };
}

describe('tabelaItens', () => {
  it('prints quantities centred, descriptions left and money right in their columns, and returns the bottom edge', async () => {
    const doc = await novoDocumento();
    const longa = 'Pintura completa da fachada com massa corrida, duas demãos de selador e três de tinta acrílica fosca';
    const fim = tabelaItens(doc, 60, [item('Pão francês', 2, 0.75), item(longa, 1.5, 1234.5)]);
    const pdf = lerPdf(doc);
    esperarNasMargens(pdf);

    const cabecalho = ['Qtd', 'Descrição', 'Valor unit.', 'Subtotal'].map((texto) => achar(pdf, 1, texto));
    const [qtd, descricao, valorUnitario, subtotal] = cabecalho;
    expect(qtd.topo).toBeGreaterThan(60);
    expect(cabecalho.map((trecho) => trecho.base)).toEqual(cabecalho.map(() => expect.closeTo(qtd.base, NA_ALTURA)));
    expect([...cabecalho].sort((a, b) => a.x0 - b.x0)).toEqual(cabecalho);
    expect(estilo(pdf, 'Subtotal', COR_SUAVE)).toEqual({ fonte: 'Helvetica-Bold', tamanho: 8, cor: true });
    expect(estilo(pdf, 'Pão francês', COR_TEXTO)).toEqual({ fonte: 'Helvetica', tamanho: 9, cor: true });

    // Quantities of different widths share their centre, in the column before the descriptions.
    const dois = achar(pdf, 1, '2');
    const umEMeio = achar(pdf, 1, '1,5');
    esperarEmOrdem([qtd, dois, umEMeio]);
    expect((umEMeio.x0 + umEMeio.x1) / 2).toBeCloseTo((dois.x0 + dois.x1) / 2, NA_LARGURA);
    expect(umEMeio.x0).toBeLessThan(dois.x0 - FOLGA_LARGURA);
    expect(umEMeio.x1).toBeLessThan(descricao.x0);
    expect(achar(pdf, 1, 'Pão francês').x0).toBeCloseTo(descricao.x0, NA_LARGURA);

    // Money of different widths shares each column's right edge, the subtotals at the table's.
    const unitarios = ['R$ 0,75', 'R$ 1.234,50'].map((texto) => achar(pdf, 1, texto));
    const subtotais = ['R$ 1,50', 'R$ 1.851,75'].map((texto) => achar(pdf, 1, texto));
    expect(unitarios[1].x1).toBeCloseTo(unitarios[0].x1, NA_LARGURA);
    expect(subtotais[1].x1).toBeCloseTo(subtotais[0].x1, NA_LARGURA);
    expect(unitarios[0].x0).toBeGreaterThan(valorUnitario.x0);
    expect(Math.max(...unitarios.map((trecho) => trecho.x1))).toBeLessThan(subtotal.x0);
    // The cells keep the same inset from the right margin as from the left one.
    expect(DIREITA - subtotais[0].x1).toBeCloseTo(qtd.x0 - MARGEM, NA_LARGURA);

    // The long description wraps inside its column, whole, and the table ends below it.
    const primeira = achar(pdf, 1, 'Pintura');
    const palavras = palavrasDe(pdf, 1)
      .filter((palavra) => palavra.base >= primeira.base - 0.05)
      .filter((palavra) => palavra.x0 >= descricao.x0 - FOLGA_LARGURA && palavra.x0 < valorUnitario.x0)
      .sort((a, b) => a.base - b.base || a.x0 - b.x0);
    expect(palavras.map((palavra) => palavra.texto).join(' ')).toBe(longa);
    expect(new Set(palavras.map((palavra) => palavra.base.toFixed(1))).size).toBeGreaterThan(1);
    expect(Math.max(...palavras.map((palavra) => palavra.x1))).toBeLessThan(valorUnitario.x0);
    expect(fim).toBeGreaterThan(Math.max(...palavrasDe(pdf, 1).map(fundo)));
  });

  it('continues a long table on the next page under a repeated head row, clear of the footer', async () => {
    const { doc, itens, fim } = await tabelaLonga();
    expect(doc.getNumberOfPages()).toBe(2);
    expect(doc.getCurrentPageInfo().pageNumber).toBe(2);
    const tracos = tracosHorizontais(doc);
    rodapeDocumento(doc, empresaDeTeste());
    const pdf = lerPdf(doc);
    esperarNasMargens(pdf, ['Obrigado pela preferência!', 'Página %p de %n']);

    // Every row once, in order, across the two pages.
    const lugares = itens.map(({ descricao }) =>
      [1, 2].flatMap((pagina) => acharTodos(pdf, pagina, descricao).map((trecho) => ({ pagina, trecho }))),
    );
    expect(lugares.map((achados) => achados.length)).toEqual(itens.map(() => 1));
    const linhas = lugares.map(([achado]) => achado);
    for (let k = 1; k < linhas.length; k++) {
      const [antes, depois] = [linhas[k - 1], linhas[k]];
      expect(depois.pagina > antes.pagina || depois.trecho.topo > fundo(antes.trecho)).toBe(true);
    }
    const naSegunda = linhas.filter((linha) => linha.pagina === 2).map((linha) => linha.trecho);
    expect(naSegunda.length).toBeGreaterThan(0);
    expect(naSegunda.length).toBeLessThan(itens.length);

    // The head row repeats at the top of the new page, above its first row.
    const cabecalho = achar(pdf, 2, 'Qtd');
    expect(acharTodos(pdf, 1, 'Qtd')).toHaveLength(1);
    expect(fundo(cabecalho)).toBeLessThan(naSegunda[0].topo);
    const passo = naSegunda[1].base - naSegunda[0].base;
    expect(cabecalho.topo).toBeGreaterThanOrEqual(MARGEM);
    expect(cabecalho.topo - MARGEM).toBeLessThan(passo);

    const ultimo = naSegunda[naSegunda.length - 1];
    expect(fim).toBeGreaterThan(fundo(ultimo));
    expect(fim).toBeLessThan(ultimo.topo + passo);

    // The footer: its rule on each page, text and page number on one baseline beneath it.
    const reguas = tracos();
    expect(reguas).toHaveLength(2);
    for (const pagina of [1, 2]) {
      const texto = achar(pdf, pagina, 'Obrigado pela preferência!');
      const numero = achar(pdf, pagina, `Página ${pagina} de 2`);
      expect([texto.x0, numero.x1]).toEqual([expect.closeTo(MARGEM, NA_LARGURA), expect.closeTo(DIREITA, NA_LARGURA)]);
      expect(numero.base).toBeCloseTo(texto.base, NA_ALTURA);
      expect(numero.topo).toBeGreaterThan(reguas[pagina - 1]);
      const corpo = palavrasDe(pdf, pagina).filter((palavra) => palavra.base < numero.topo);
      expect(Math.max(...corpo.map(fundo))).toBeLessThan(reguas[pagina - 1]);
    }
  });

  it('starts the whole table on the next page, where a continued table starts, when not even its head row fits', async () => {
    const doc = await novoDocumento();
    const fim = tabelaItens(doc, 276, [item('Único')]);
    const pdf = lerPdf(doc);
    expect(textoDaPagina(pdf, 1)).toBe('');
    const cabecalho = achar(pdf, 2, 'Qtd');
    const unico = achar(pdf, 2, 'Único');
    esperarEmOrdem([cabecalho, unico]);

    const longa = await tabelaLonga();
    const continuada = lerPdf(longa.doc);
    const ultimo = achar(continuada, 2, 'Produto 40');
    expect(cabecalho.topo).toBeCloseTo(achar(continuada, 2, 'Qtd').topo, NA_ALTURA);
    expect(fim - unico.base).toBeCloseTo(longa.fim - ultimo.base, NA_ALTURA);
  });
});

describe('total lines, observations, signature and footer', () => {
  it('right-aligns values on the right edge and labels on one edge of their own, each line below the one before', async () => {
    const doc = await novoDocumento();
    const aposTotal = linhaTotal(doc, 100, 'Total', 'R$\u00a01.234,50', true);
    const aposPagamento = linhaTotal(doc, aposTotal, 'Pagamento', 'À vista · Pix');
    const aposTroco = linhaTotal(doc, aposPagamento, 'Troco', 'R$ 0,00');
    const pdf = lerPdf(doc);
    const linhas = [
      ['Total', 'R$ 1.234,50', 100, 'Helvetica-Bold'],
      ['Pagamento', 'À vista · Pix', aposTotal, 'Helvetica'],
      ['Troco', 'R$ 0,00', aposPagamento, 'Helvetica'],
    ] as const;
    const rotulos = linhas.map(([rotulo]) => achar(pdf, 1, rotulo));
    const valores = linhas.map(([, valor]) => achar(pdf, 1, valor));
    linhas.forEach(([rotulo, valor, base, fonte], k) => {
      expect([rotulos[k].base, valores[k].base]).toEqual([expect.closeTo(base, NA_ALTURA), expect.closeTo(base, NA_ALTURA)]);
      expect(valores[k].x1).toBeCloseTo(DIREITA, NA_LARGURA);
      expect(rotulos[k].x1).toBeCloseTo(rotulos[0].x1, NA_LARGURA);
      expect(rotulos[k].x1).toBeLessThan(valores[k].x0);
      expect([estiloDe(pdf, 1, rotulo)?.fonte, estiloDe(pdf, 1, valor)?.fonte]).toEqual([fonte, fonte]);
    });
    esperarEmOrdem(valores);
    // Plain lines follow one another evenly; the bold total leaves more room below it.
    expect(aposTroco - aposPagamento).toBeCloseTo(aposPagamento - aposTotal, 2);
    expect(aposTotal - 100).toBeGreaterThan(aposPagamento - aposTotal);
  });

  it('moves a label left of a value too wide for the value column', async () => {
    const doc = await novoDocumento();
    linhaTotal(doc, 100, 'Pagamento', 'Parcelado (12x) · Cartão de crédito');
    linhaTotal(doc, 110, 'Total', 'R$ 10,00');
    const pdf = lerPdf(doc);
    const valor = achar(pdf, 1, 'Parcelado (12x) · Cartão de crédito');
    const rotulo = achar(pdf, 1, 'Pagamento');
    expect(valor.x1).toBeCloseTo(DIREITA, NA_LARGURA);
    // Clearly apart, wider than the space between two words.
    expect(rotulo.x1).toBeLessThan(valor.x0 - 2);
    expect(rotulo.x1).toBeLessThan(achar(pdf, 1, 'Total').x1 - 2);
  });

  it('draws nothing for blank observations and the heading with the lines otherwise, ending above what follows', async () => {
    const doc = await novoDocumento();
    expect(blocoObservacoes(doc, 100, '  \n \n ')).toBe(100);
    const fim = blocoObservacoes(doc, 150, 'Entregar pela manhã.\nPortão azul.');
    linhaTotal(doc, fim, 'Total', 'R$ 10,00', true);
    const pdf = lerPdf(doc);
    expect(acharTodos(pdf, 1, 'OBSERVAÇÕES')).toHaveLength(1);
    const trechos = ['OBSERVAÇÕES', 'Entregar pela manhã.', 'Portão azul.', 'Total'].map((texto) => achar(pdf, 1, texto));
    const [titulo, primeira, segunda] = trechos;
    expect(Math.min(...palavrasDe(pdf, 1).map((palavra) => palavra.base))).toBeCloseTo(150, NA_ALTURA);
    expect(titulo.base).toBeCloseTo(150, NA_ALTURA);
    expect(trechos.slice(0, 3).map((trecho) => trecho.x0)).toEqual([0, 1, 2].map(() => expect.closeTo(MARGEM, NA_LARGURA)));
    esperarEmOrdem(trechos);
    expect(segunda.base - primeira.base).toBeCloseTo(entrelinhaDe(pdf, 1, 'Portão azul.'), NA_ALTURA);
    expect(fim).toBeGreaterThan(fundo(segunda));
  });

  it('moves totals, observations and a closing sentence that would run into the footer to the top of a new page', async () => {
    const linhas = ['Linha um', 'Linha dois', 'Linha três', 'Linha quatro', 'Linha cinco'];
    const frase = `Recebemos de ${'Oficina Três Irmãos e '.repeat(8)}Filhos.`;

    // The same blocks in the middle of a page, where nothing breaks.
    const meio = await novoDocumento();
    const avancoTotal = linhaTotal(meio, 40, 'Total', 'R$ 10,00', true) - 40;
    const avancoLinha = linhaTotal(meio, 50, 'Pagamento', 'À vista') - 50;
    const fimCinco = blocoObservacoes(meio, 60, linhas.join('\n'));
    const fimUma = blocoObservacoes(meio, 120, 'Só uma linha');
    fraseDeFecho(meio, 150, frase);
    const inteiro = lerPdf(meio);
    const [cincoInteiro, umaInteiro] = acharTodos(inteiro, 1, 'OBSERVAÇÕES');
    const distancias = linhas.map((texto) => achar(inteiro, 1, texto).base - cincoInteiro.base);

    const doc = await novoDocumento();
    const aposTotal = linhaTotal(doc, 276, 'Total', 'R$ 10,00', true);
    expect(aposTotal).toBeCloseTo(276 + avancoTotal, 2);
    const aposPagamento = linhaTotal(doc, aposTotal, 'Pagamento', 'À vista');
    const fimCincoQuebrado = blocoObservacoes(doc, 262, linhas.join('\n'));
    const fimUmaMovida = blocoObservacoes(doc, 277, 'Só uma linha');
    expect(fraseDeFecho(doc, 100, frase)).toBe(100);
    const inicioFrase = fraseDeFecho(doc, 278, frase);
    const pdf = lerPdf(doc);
    expect(pdf.numeroPaginas).toBe(5);
    esperarNasMargens(pdf);

    expect(achar(pdf, 1, 'Total').base).toBeCloseTo(276, NA_ALTURA);
    const pagamento = achar(pdf, 2, 'Pagamento');
    expect(aposPagamento).toBeCloseTo(pagamento.base + avancoLinha, NA_ALTURA);

    // Heading and four lines fit where the block was asked for; the fifth goes on, and what
    // follows keeps its distance from it.
    const titulo = achar(pdf, 2, 'OBSERVAÇÕES');
    expect(titulo.base).toBeCloseTo(262, NA_ALTURA);
    const noFim = linhas.slice(0, 4).map((texto) => achar(pdf, 2, texto));
    expect(noFim.map((trecho) => trecho.base - titulo.base)).toEqual(distancias.slice(0, 4).map((d) => expect.closeTo(d, NA_ALTURA)));
    esperarEmOrdem([pagamento, titulo, ...noFim]);
    const quinta = achar(pdf, 3, 'Linha cinco');
    expect(fimCincoQuebrado - quinta.base).toBeCloseTo(fimCinco - achar(inteiro, 1, 'Linha cinco').base, NA_ALTURA);

    // A heading that cannot keep its line with it goes over together with the line.
    const tituloMovido = achar(pdf, 4, 'OBSERVAÇÕES');
    const unica = achar(pdf, 4, 'Só uma linha');
    const unicaInteira = achar(inteiro, 1, 'Só uma linha');
    expect(unica.base - tituloMovido.base).toBeCloseTo(unicaInteira.base - umaInteiro.base, NA_ALTURA);
    expect(fimUmaMovida - unica.base).toBeCloseTo(fimUma - unicaInteira.base, NA_ALTURA);

    // The sentence stays where it fits, else goes whole to a new page; either way it says where it starts.
    expect(acharTodos(pdf, 4, 'Recebemos de').map((trecho) => trecho.base)).toEqual([expect.closeTo(100, NA_ALTURA)]);
    const frasePassada = achar(pdf, 5, 'Recebemos de');
    expect(inicioFrase).toBeCloseTo(frasePassada.base, NA_ALTURA);
    expect(achar(pdf, 5, 'Filhos.').base - frasePassada.base).toBeCloseTo(
      achar(inteiro, 1, 'Filhos.').base - achar(inteiro, 1, 'Recebemos de').base,
      NA_ALTURA,
    );

    // Whatever moved starts on the same first line of its new page, just under the top margin.
    const topos = [pagamento, quinta, tituloMovido, frasePassada];
    expect(topos.map((trecho) => trecho.base)).toEqual(topos.map(() => expect.closeTo(pagamento.base, NA_ALTURA)));
    for (const trecho of topos) {
      expect(trecho.topo).toBeGreaterThanOrEqual(MARGEM);
      expect(trecho.topo - MARGEM).toBeLessThan(entrelinhaDe(pdf, 5, 'Recebemos de'));
    }
  });

  /** The signature's name as read, and its line as the writer was asked to draw it. */
  async function assinar(y: number) {
    const doc = await novoDocumento();
    const linha = vi.spyOn(doc, 'line');
    linhaAssinatura(doc, y, 'Padaria São João');
    const [x1, traco, x2] = linha.mock.calls[0];
    rodapeDocumento(doc, empresaDeTeste());
    return { pdf: lerPdf(doc), traco: { x1, x2, y: traco } };
  }

  it.each([
    [100, 1],
    [257, 1],
    [258, 2],
  ])('a signature after position %d goes on page %d, centred under its line, above the footer', async (y, pagina) => {
    const { pdf, traco } = await assinar(y);
    const [largura, altura] = pdf.tamanhoPagina;
    expect(pdf.numeroPaginas).toBe(pagina);
    const nome = achar(pdf, pagina, 'Padaria São João');
    expect((nome.x0 + nome.x1) / 2).toBeCloseTo(largura / 2, NA_LARGURA);
    expect((traco.x1 + traco.x2) / 2).toBeCloseTo(largura / 2, NA_LARGURA);
    expect(nome.topo).toBeGreaterThan(traco.y);
    expect(nome.topo - traco.y).toBeLessThan(entrelinhaDe(pdf, pagina, 'Padaria São João'));
    if (pagina === 1) expect(traco.y).toBeGreaterThan(y);
    esperarNasMargens(pdf, ['Obrigado pela preferência!', 'Página %p de %n']);
    expect(fundo(achar(pdf, pagina, `Página ${pagina} de ${pagina}`))).toBeLessThan(altura);
  });

  it('puts the signature low on the page after short content, a set room below longer content, high on a new page past that', async () => {
    const assinados = await Promise.all([100, 200, 240, 257, 258].map(assinar));
    const [curto, outroCurto, longo, maisLongo, passado] = assinados.map(({ traco }) => traco.y);
    const meioDaPagina = assinados[0].pdf.tamanhoPagina[1] / 2;
    expect(outroCurto).toBe(curto);
    expect(curto).toBeGreaterThan(meioDaPagina);
    expect(maisLongo - 257).toBeCloseTo(longo - 240, 2);
    expect(maisLongo).toBeGreaterThan(curto);
    expect(achar(assinados[4].pdf, 2, 'Padaria São João').base).toBeGreaterThan(passado);
    expect(passado).toBeLessThan(meioDaPagina);
  });

  it('draws only with Helvetica and Helvetica-Bold on an A4 page, within its margins', async () => {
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
    esperarNasMargens(pdf, ['Obrigado pela preferência!', 'Página %p de %n']);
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
  // at most three lines under the footer rule; what it refuses prints a fourth line past the paper's bottom edge.
  it.each([
    ['upper-case words at the length limit', true],
    ['the widest letter at the length limit', true],
    ['signs wider than any letter, within the length', false],
    ['long words that each take a line of their own', false],
  ] as const)('%s: printed on the page %s', async (caso, dentro) => {
    const doc = await novoDocumento();
    const tracos = tracosHorizontais(doc);
    rodapeDocumento(doc, empresaDeTeste({ rodape: casos[caso] }));
    const [regua] = tracos();
    const pdf = lerPdf(doc);
    const [, altura] = pdf.tamanhoPagina;
    const numero = achar(pdf, 1, 'Página 1 de 1');
    const linhas = pdf.paginas[0].filter((linha) => linha.some((palavra) => palavra.topo > regua && palavra.x1 < numero.x0));
    const ultima = Math.max(...linhas.map((linha) => fundo(linha[0])));
    if (dentro) {
      expect(linhas.length).toBeLessThanOrEqual(LINHAS_RODAPE);
      expect(ultima).toBeLessThan(altura);
    } else {
      expect(linhas.length).toBe(LINHAS_RODAPE + 1);
      expect(ultima).toBeGreaterThan(altura);
    }
  });
});
