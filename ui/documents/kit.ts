import type { jsPDF } from 'jspdf';
import type { CellHookData, RowInput, Styles, UserOptions } from 'jspdf-autotable';
import type { Cliente, Empresa, Item } from '../data/tipos';
import { enderecoEmLinha, formatarData, formatarMoeda, formatarQuantidade } from '../data/formatos';
import { paraWinAnsi } from './winansi';

export type Cor = [number, number, number];

export const MARGEM = 15;
export const LARGURA_UTIL = 210 - 2 * MARGEM;
/** Right edge of the content. */
export const DIREITA = MARGEM + LARGURA_UTIL;

export const COR_MARCA: Cor = [29, 78, 196];
export const COR_SUAVE: Cor = [100, 116, 139];
export const COR_TEXTO: Cor = [15, 23, 42];
export const COR_REGUA: Cor = [226, 232, 240];
export const COR_CABECALHO_TABELA: Cor = [241, 245, 249];
export const COR_ASSINATURA: Cor = [148, 163, 184];

export const FATOR_LINHA = 1.15;
export const MM_POR_PONTO = 25.4 / 72;
/** 40 pt: the room a table keeps free at the top and bottom of every page it breaks across. */
const MARGEM_TABELA = 40 * MM_POR_PONTO;

/** Lowest baseline for the text of the blocks that follow a table, clear of the footer rule at 283. */
const ULTIMA_BASE = 280;
/** Baseline at which a block that did not fit resumes on a new page. */
const TOPO_CONTINUACAO = 20;

/** Least gap between a total line's label and its value. */
const ESPACO_DO_ROTULO = 4;

export type Estilo = 'normal' | 'bold';

export function fonte(doc: jsPDF, estilo: Estilo, tamanho: number, cor: Cor): void {
  doc.setFont('helvetica', estilo);
  doc.setFontSize(tamanho);
  doc.setTextColor(cor[0], cor[1], cor[2]);
}

export interface OpcoesTexto {
  alinhar?: 'left' | 'right' | 'center';
  larguraMaxima?: number;
}

/** Draws with the baseline at y, filtering the text to what Helvetica's encoding can print. */
export function escrever(doc: jsPDF, texto: string | string[], x: number, y: number, opcoes: OpcoesTexto = {}): void {
  const limpo = typeof texto === 'string' ? paraWinAnsi(texto) : texto.map(paraWinAnsi);
  doc.text(limpo, x, y, {
    align: opcoes.alinhar ?? 'left',
    baseline: 'alphabetic',
    lineHeightFactor: FATOR_LINHA,
    maxWidth: opcoes.larguraMaxima,
  });
}

/** The lines a text takes at the current font, its own line breaks kept. */
export function quebrarLinhas(doc: jsPDF, texto: string, largura: number): string[] {
  return doc.splitTextToSize(paraWinAnsi(texto), largura) as string[];
}

/** Distance between successive lines of one text at a font size, in millimetres. */
export function entrelinha(tamanho: number): number {
  return FATOR_LINHA * tamanho * MM_POR_PONTO;
}

export function linha(doc: jsPDF, cor: Cor, espessura: number, x1: number, y1: number, x2: number, y2: number): void {
  doc.setDrawColor(cor[0], cor[1], cor[2]);
  doc.setLineWidth(espessura);
  doc.line(x1, y1, x2, y2);
}

// The writer's Helvetica tables leave these WinAnsi characters without a width and measure
// them as half an em, so right-aligned money values (which carry a no-break space) and
// wrapped lines came out shifted. Widths in hundredths of an em, from the font's metrics.
const LARGURAS_AUSENTES: Record<Estilo, Record<string, number>> = {
  normal: { '\u00a0': 27.8, '€': 55.6, Š: 66.7, Œ: 100, Ž: 61.1, š: 50, œ: 94.4, ž: 50 },
  bold: { '\u00a0': 27.8, '€': 55.6, Š: 66.7, Œ: 100, Ž: 61.1, š: 55.6, œ: 94.4, ž: 50 },
};

interface MetricasFonte {
  Unicode: { widths: Record<number, number> };
}

function completarLarguras(doc: jsPDF): void {
  for (const estilo of ['normal', 'bold'] as const) {
    doc.setFont('helvetica', estilo);
    const larguras = (doc.getFont().metadata as MetricasFonte).Unicode.widths;
    for (const [caractere, largura] of Object.entries(LARGURAS_AUSENTES[estilo])) {
      larguras[caractere.charCodeAt(0)] = largura;
    }
  }
  doc.setFont('helvetica', 'normal');
}

interface BibliotecasPdf {
  jsPDF: typeof import('jspdf').jsPDF;
  autoTable: typeof import('jspdf-autotable').autoTable;
}
let bibliotecas: BibliotecasPdf | undefined;

/**
 * Loads the PDF libraries, about half of the program's code, which no screen needs to open:
 * left out of the start they keep it short, and the first document waits for them instead.
 */
async function carregarPdf(): Promise<void> {
  if (bibliotecas) return;
  const [pdf, tabela] = await Promise.all([import('jspdf'), import('jspdf-autotable')]);
  bibliotecas = { jsPDF: pdf.jsPDF, autoTable: tabela.autoTable };
}

function pdf(): BibliotecasPdf {
  if (!bibliotecas) throw new Error('As bibliotecas de PDF não foram carregadas.');
  return bibliotecas;
}

/** A new A4 page; the first one waits for the PDF libraries to load. */
export async function novoDocumento(): Promise<jsPDF> {
  await carregarPdf();
  const doc = new (pdf().jsPDF)({ orientation: 'portrait', unit: 'mm', format: 'a4' });
  doc.setLineHeightFactor(FATOR_LINHA);
  completarLarguras(doc);
  return doc;
}

export function numeroDocumento(numero: number): string {
  return String(numero).padStart(6, '0');
}

/** Distance between the baselines of successive detail lines of the header and the party block. */
const PASSO_DETALHE = 4.2;
/** Where the header's rule lies when nothing pushes it down. */
const REGUA_CABECALHO = 38;
/** Room between the last of three detail lines and the rule, as a header without wrapped lines has it. */
const ESPACO_ATE_REGUA = REGUA_CABECALHO - (22.5 + PASSO_DETALHE * 2);

/**
 * Detail lines in Helvetica 8.5 pt, one every 4.2 mm from the baseline y. A line wider than
 * `largura` wraps, and its extra lines push the following ones down instead of being printed
 * over them. Returns how much lower the last line ended than it would have without wrapping.
 */
function escreverDetalhes(doc: jsPDF, textos: string[], x: number, y: number, largura: number): number {
  fonte(doc, 'normal', 8.5, COR_SUAVE);
  let quebra = 0;
  textos.forEach((texto, k) => {
    const partes = quebrarLinhas(doc, texto, largura);
    escrever(doc, partes, x, y + PASSO_DETALHE * k + quebra);
    quebra += (partes.length - 1) * entrelinha(8.5);
  });
  return quebra;
}

/** The company's detail lines under its name: document number, address and contact, those present. */
export function detalhesDaEmpresa(empresa: Empresa): string[] {
  const contato = [empresa.telefone, empresa.email].filter((parte) => parte !== '').join('  ·  ');
  return [empresa.cpf_cnpj ? `CPF/CNPJ: ${empresa.cpf_cnpj}` : '', enderecoEmLinha(empresa), contato].filter(
    (texto) => texto !== '',
  );
}

/** A document without a number of its own (a statement) shows only its date under the title. */
export function cabecalhoDocumento(doc: jsPDF, empresa: Empresa, titulo: string, numero: number | null, data: string): number {
  let coluna = MARGEM;
  if (empresa.logo) {
    try {
      doc.addImage(empresa.logo, 'PNG', MARGEM, 12, 22, 22, undefined, 'FAST');
      coluna = MARGEM + 26;
    } catch {
      // A logo the writer cannot decode is left out; the document is still worth having.
    }
  }

  // A name that wraps pushes the detail lines down with it rather than printing over them.
  fonte(doc, 'bold', 13, COR_TEXTO);
  const linhasNome = quebrarLinhas(doc, empresa.nome, 110);
  escrever(doc, linhasNome, coluna, 17);
  const acrescimo = (linhasNome.length - 1) * entrelinha(13);

  const detalhes = detalhesDaEmpresa(empresa);
  const topoDetalhes = acrescimo + 22.5;
  const quebra = escreverDetalhes(doc, detalhes, coluna, topoDetalhes, 115);

  fonte(doc, 'bold', 15, COR_MARCA);
  escrever(doc, titulo, DIREITA, 17, { alinhar: 'right' });
  fonte(doc, 'normal', 9, COR_SUAVE);
  if (numero === null) {
    escrever(doc, formatarData(data), DIREITA, 22.5, { alinhar: 'right' });
  } else {
    escrever(doc, `Nº ${numeroDocumento(numero)}`, DIREITA, 22.5, { alinhar: 'right' });
    escrever(doc, formatarData(data), DIREITA, 26.7, { alinhar: 'right' });
  }

  // The rule keeps its distance below the last detail line when wrapped lines push that line
  // down, and with it everything drawn from the returned position.
  const ultimaBase = detalhes.length > 0 ? topoDetalhes + PASSO_DETALHE * (detalhes.length - 1) + quebra : 0;
  const regua = Math.max(REGUA_CABECALHO, ultimaBase + ESPACO_ATE_REGUA);
  linha(doc, COR_REGUA, 0.4, MARGEM, regua, DIREITA, regua);
  return regua + 6;
}

export function blocoPessoa(doc: jsPDF, y: number, rotulo: string, nome: string, linhas: string[]): number {
  fonte(doc, 'bold', 7.5, COR_SUAVE);
  escrever(doc, rotulo.toUpperCase(), MARGEM, y);

  // A name too long for the page wraps, and its extra lines push the details down with it.
  fonte(doc, 'bold', 10.5, COR_TEXTO);
  const linhasNome = quebrarLinhas(doc, nome, LARGURA_UTIL);
  escrever(doc, linhasNome, MARGEM, y + 5);
  const acrescimo = (linhasNome.length - 1) * entrelinha(10.5);

  const presentes = linhas.filter((texto) => texto !== '');
  const quebra = escreverDetalhes(doc, presentes, MARGEM, y + acrescimo + 9.5, LARGURA_UTIL);
  return y + acrescimo + quebra + 12 + PASSO_DETALHE * presentes.length;
}

export function linhasDoCliente(cliente: Cliente | undefined): string[] {
  if (!cliente) return [];
  const whatsapp = cliente.whatsapp !== '' && cliente.whatsapp !== cliente.telefone ? `WhatsApp ${cliente.whatsapp}` : '';
  const contato = [cliente.telefone, whatsapp, cliente.email].filter((parte) => parte !== '').join('  ·  ');
  return [cliente.cpf_cnpj ? `CPF/CNPJ: ${cliente.cpf_cnpj}` : '', contato, enderecoEmLinha(cliente)].filter(
    (texto) => texto !== '',
  );
}

/** What differs between the tables of the documents. */
export interface Tabela {
  cabecalho: string[];
  linhas: string[][];
  /** Font size and padding of every cell. */
  celulas: Partial<Styles>;
  /** Font size of the head row. */
  tamanhoCabecalho: number;
  /** Width and body alignment by column index. */
  colunas: Record<number, Partial<Styles>>;
  depoisDaCelula?: (dados: CellHookData) => void;
}

type DocumentoComTabela = jsPDF & { lastAutoTable: { finalY: number } };

/**
 * Draws a table of the documents from its top edge y: plain cells, shaded head row repeated on
 * every page it continues to, rows split across pages when part of them fits. Returns the
 * bottom edge of the last row, on the page where the table ended (then the current page).
 */
export function desenharTabela(doc: jsPDF, y: number, tabela: Tabela): number {
  const opcoes: UserOptions = {
    startY: y,
    margin: { top: MARGEM_TABELA, bottom: MARGEM_TABELA, left: MARGEM, right: MARGEM },
    theme: 'plain',
    pageBreak: 'auto',
    rowPageBreak: 'auto',
    showHead: 'everyPage',
    showFoot: 'never',
    tableWidth: LARGURA_UTIL,
    head: [tabela.cabecalho.map(paraWinAnsi)],
    body: tabela.linhas.map((celulas): RowInput => celulas.map(paraWinAnsi)),
    styles: {
      font: 'helvetica',
      fontStyle: 'normal',
      textColor: COR_TEXTO,
      fillColor: false,
      lineWidth: 0,
      valign: 'top',
      overflow: 'linebreak',
      halign: 'left',
      ...tabela.celulas,
    },
    headStyles: {
      fillColor: COR_CABECALHO_TABELA,
      textColor: COR_SUAVE,
      fontStyle: 'bold',
      fontSize: tabela.tamanhoCabecalho,
      halign: 'left',
    },
    columnStyles: tabela.colunas,
    didDrawCell: tabela.depoisDaCelula,
  };
  pdf().autoTable(doc, opcoes);
  return (doc as DocumentoComTabela).lastAutoTable.finalY;
}

export function tabelaItens(doc: jsPDF, y: number, itens: Item[]): number {
  return desenharTabela(doc, y, {
    cabecalho: ['Qtd', 'Descrição', 'Valor unit.', 'Subtotal'],
    linhas: itens.map((item) => [
      formatarQuantidade(item.quantidade),
      item.descricao,
      formatarMoeda(item.valor_unitario),
      formatarMoeda(item.subtotal),
    ]),
    celulas: { fontSize: 9, cellPadding: { top: 2.2, bottom: 2.2, left: 2.5, right: 2.5 } },
    tamanhoCabecalho: 8,
    colunas: {
      0: { cellWidth: 16, halign: 'center' },
      1: { cellWidth: LARGURA_UTIL - 16 - 32 - 32, halign: 'left' },
      2: { cellWidth: 32, halign: 'right' },
      3: { cellWidth: 32, halign: 'right' },
    },
    depoisDaCelula: ({ section, cell }) => {
      if (section !== 'body') return;
      const base = cell.y + cell.height;
      linha(doc, COR_CABECALHO_TABELA, 0, cell.x, base, cell.x + cell.width, base);
    },
  });
}

/**
 * Where a text whose lines span `altura` below its first baseline y starts: y when its last line
 * stays above the footer, else the top of a new page, which becomes the current one. A table that
 * ends near the foot of a page would otherwise push the totals and closing text over the footer
 * and off the page.
 */
export function caberNaPagina(doc: jsPDF, y: number, altura: number): number {
  if (y + altura <= ULTIMA_BASE) return y;
  doc.addPage();
  return TOPO_CONTINUACAO;
}

export function linhaTotal(doc: jsPDF, y: number, rotulo: string, valor: string, negrito = false): number {
  y = caberNaPagina(doc, y, 0);
  if (negrito) fonte(doc, 'bold', 11, COR_TEXTO);
  else fonte(doc, 'normal', 9, COR_SUAVE);
  // A value wider than its 40 mm (such as "Parcelado (12x) · Cartão de crédito") pushes its
  // label to the left instead of printing over it.
  const fimDoRotulo = Math.min(DIREITA - 40, DIREITA - doc.getTextWidth(paraWinAnsi(valor)) - ESPACO_DO_ROTULO);
  escrever(doc, rotulo, fimDoRotulo, y, { alinhar: 'right' });
  escrever(doc, valor, DIREITA, y, { alinhar: 'right' });
  return y + (negrito ? 7 : 5.5);
}

export function blocoObservacoes(doc: jsPDF, y: number, texto: string): number {
  if (texto.trim() === '') return y;
  fonte(doc, 'normal', 9, COR_TEXTO);
  const linhas = quebrarLinhas(doc, texto, LARGURA_UTIL);
  // The heading keeps its first line with it; longer texts continue line by line on new pages,
  // and the block's origin moves with them so that what follows keeps its distance.
  let inicio = caberNaPagina(doc, y, 5);
  fonte(doc, 'bold', 7.5, COR_SUAVE);
  escrever(doc, 'OBSERVAÇÕES', MARGEM, inicio);
  fonte(doc, 'normal', 9, COR_TEXTO);
  linhas.forEach((trecho, k) => {
    const desvio = 5 + entrelinha(9) * k;
    inicio = caberNaPagina(doc, inicio + desvio, 0) - desvio;
    escrever(doc, trecho, MARGEM, inicio + desvio);
  });
  return inicio + 7 + 4.3 * linhas.length;
}

/** Body text at Helvetica 9 pt across the content width, kept on one page; returns its first baseline. */
export function fraseDeFecho(doc: jsPDF, y: number, texto: string): number {
  fonte(doc, 'normal', 9, COR_TEXTO);
  const linhas = quebrarLinhas(doc, texto, LARGURA_UTIL);
  const inicio = caberNaPagina(doc, y, entrelinha(9) * (linhas.length - 1));
  escrever(doc, linhas, MARGEM, inicio);
  return inicio;
}

export function linhaAssinatura(doc: jsPDF, y: number, nome: string): void {
  let posicao = Math.max(y + 18, 250);
  if (posicao > 275) {
    doc.addPage();
    posicao = 40;
  }
  linha(doc, COR_ASSINATURA, 0.4, 65, posicao, 145, posicao);
  fonte(doc, 'normal', 8.5, COR_SUAVE);
  escrever(doc, nome, 105, posicao + 4.5, { alinhar: 'center' });
}

// The company's footer text wraps within 150 mm below the rule; the page's bottom
// edge leaves room for three lines, and a fourth would be cut off.
const LARGURA_RODAPE = 150;
export const LINHAS_RODAPE = 3;
/** Most characters of a footer text: ordinary text of this length takes at most three lines. */
export const LIMITE_RODAPE = 180;

function fonteRodape(doc: jsPDF): void {
  fonte(doc, 'normal', 7.5, COR_SUAVE);
}

/** The footer text fits the length limit and, as the documents wrap it, the three lines there is room for. */
export async function rodapeCabe(texto: string): Promise<boolean> {
  if (texto.length > LIMITE_RODAPE) return false;
  const doc = await novoDocumento();
  fonteRodape(doc);
  return quebrarLinhas(doc, texto, LARGURA_RODAPE).length <= LINHAS_RODAPE;
}

export function rodapeDocumento(doc: jsPDF, empresa: Empresa): void {
  const paginas = doc.getNumberOfPages();
  for (let pagina = 1; pagina <= paginas; pagina++) {
    doc.setPage(pagina);
    linha(doc, COR_REGUA, 0.4, MARGEM, 283, DIREITA, 283);
    fonteRodape(doc);
    if (empresa.rodape) escrever(doc, empresa.rodape, MARGEM, 287.5, { larguraMaxima: LARGURA_RODAPE });
    escrever(doc, `Página ${pagina} de ${paginas}`, DIREITA, 287.5, { alinhar: 'right' });
  }
}
