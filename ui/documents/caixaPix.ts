import type { jsPDF } from 'jspdf';
import { create } from 'qrcode';
import { formatarMoeda } from '../data/formatos';
import { caberNaPagina, COR_MARCA, COR_REGUA, COR_SUAVE, COR_TEXTO, entrelinha, escrever, fonte, MARGEM } from './kit';

const LARGURA = 92;
const RECUO = 3.5;
const LADO_QR = 30;
const COLUNA_TEXTO = MARGEM + RECUO + LADO_QR + 4;
const LARGURA_TEXTO = MARGEM + LARGURA - RECUO - COLUNA_TEXTO;
/** From the box's top edge to the baseline of its first line, and of the totals beside it. */
const ATE_PRIMEIRA_BASE = RECUO + 3.5;
const TAMANHO_CODIGO = 6;
/** Room kept between what comes before (a table) and the box's top edge. */
const ESPACO_ACIMA = 3;

/** Where the totals beside the box begin and where the box ends, on the page where both were drawn. */
export interface PosicaoCaixa {
  inicio: number;
  fim: number;
}

/**
 * The code cut into lines that fill the width, character by character: a code is one word to
 * the reader, and breaking it at its blanks would hide them at the line ends.
 */
export function partirCodigo(doc: jsPDF, codigo: string, largura: number): string[] {
  const linhas: string[] = [];
  let atual = '';
  for (const caractere of codigo) {
    if (atual !== '' && doc.getTextWidth(atual + caractere) > largura) {
      linhas.push(atual);
      atual = '';
    }
    atual += caractere;
  }
  if (atual !== '') linhas.push(atual);
  return linhas;
}

/** Dark modules drawn as filled squares, row by row, one rectangle per run, in a square of side `lado`. */
export function desenharQr(doc: jsPDF, codigo: string, x: number, y: number, lado: number): void {
  const { modules } = create(codigo, { errorCorrectionLevel: 'M' });
  const modulo = lado / modules.size;
  // A hair of overlap keeps a renderer's anti-aliasing from drawing seams between modules.
  const sobra = modulo * 0.04;
  doc.setFillColor(0, 0, 0);
  for (let linha = 0; linha < modules.size; linha++) {
    let coluna = 0;
    while (coluna < modules.size) {
      if (!modules.get(linha, coluna)) {
        coluna++;
        continue;
      }
      const inicio = coluna;
      while (coluna < modules.size && modules.get(linha, coluna)) coluna++;
      doc.rect(x + inicio * modulo, y + linha * modulo, (coluna - inicio) * modulo + sobra, modulo + sobra, 'F');
    }
  }
}

/**
 * The Pix box at the left margin, beside totals whose first baseline is y: the QR code, "Pague com
 * Pix", the amount and the copia e cola text wrapped. Box and totals move to a new page together
 * when the box does not fit where it is.
 */
export function caixaPix(doc: jsPDF, y: number, codigo: string, valor: number): PosicaoCaixa {
  fonte(doc, 'normal', TAMANHO_CODIGO, COR_TEXTO);
  const linhasCodigo = partirCodigo(doc, codigo, LARGURA_TEXTO);
  const alturaTexto = 5 + 5.5 + 4 + entrelinha(TAMANHO_CODIGO) * linhasCodigo.length;
  const altura = Math.max(LADO_QR, alturaTexto) + 2 * RECUO;

  const inicio = caberNaPagina(doc, y + ESPACO_ACIMA, altura - ATE_PRIMEIRA_BASE);
  const topo = inicio - ATE_PRIMEIRA_BASE;
  doc.setDrawColor(COR_REGUA[0], COR_REGUA[1], COR_REGUA[2]);
  doc.setLineWidth(0.4);
  doc.roundedRect(MARGEM, topo, LARGURA, altura, 2, 2, 'S');
  desenharQr(doc, codigo, MARGEM + RECUO, topo + RECUO, LADO_QR);

  fonte(doc, 'bold', 10, COR_MARCA);
  escrever(doc, 'Pague com Pix', COLUNA_TEXTO, inicio);
  fonte(doc, 'bold', 11, COR_TEXTO);
  escrever(doc, formatarMoeda(valor), COLUNA_TEXTO, inicio + 5.5);
  fonte(doc, 'bold', 6.5, COR_SUAVE);
  escrever(doc, 'PIX COPIA E COLA', COLUNA_TEXTO, inicio + 10.5);
  fonte(doc, 'normal', TAMANHO_CODIGO, COR_TEXTO);
  escrever(doc, linhasCodigo, COLUNA_TEXTO, inicio + 14);
  return { inicio, fim: topo + altura };
}
