import type { jsPDF } from 'jspdf';
import { lerCliente, lerEmpresa, lerParcelas, lerVenda } from '../data/banco';
import { arredondar, formatarData, formatarMoeda } from '../data/formatos';
import type { Empresa, Parcela } from '../data/tipos';
import { lerPix } from '../pix/configPix';
import { codigoPix, type ConfigPix } from '../pix/pix';
import { emAberto, quitada } from '../sales/devido';
import { EPSILON } from '../sales/parcelas';
import { desenharQr, partirCodigo } from './caixaPix';
import type { Documento } from './documento';
import { nomeDeArquivo, primeiroNome } from './entrega';
import {
  COR_ASSINATURA,
  COR_MARCA,
  COR_REGUA,
  COR_SUAVE,
  COR_TEXTO,
  DIREITA,
  detalhesDaEmpresa,
  escrever,
  fonte,
  linha,
  MARGEM,
  novoDocumento,
  numeroDocumento,
  quebrarLinhas,
  type Estilo,
} from './kit';

/** One installment still owed, as its slip shows it. */
export interface Lamina {
  numero: number;
  /** Installments of the sale, the N of "Parcela n/N". */
  total: number;
  vencimento: string;
  valor: number;
  recebido: number;
  falta: number;
  /** The Pix transaction id, which the shop's bank statement shows beside the payment. */
  identificador: string;
}

/** "V000123P02": sale and installment, letters and digits only, well under the 25 a Pix id takes. */
export function identificadorPix(vendaId: number, numero: number): string {
  return `V${numeroDocumento(vendaId)}P${String(numero).padStart(2, '0')}`;
}

/** One slip per installment still owed, in the order of the plan; paid ones, the down payment among them, have none. */
export function laminasDoCarne(vendaId: number, parcelas: readonly Parcela[]): Lamina[] {
  return parcelas
    .filter((parcela) => emAberto(parcela) && !quitada(parcela.valor, parcela.pago))
    .map((parcela) => ({
      numero: parcela.numero,
      total: parcelas.length,
      vencimento: parcela.data_vencimento,
      valor: parcela.valor,
      recebido: arredondar(parcela.pago),
      falta: arredondar(parcela.valor - parcela.pago),
      identificador: identificadorPix(vendaId, parcela.numero),
    }));
}

/** What the slips ask for together. */
export function faltaDoCarne(laminas: readonly Lamina[]): number {
  return arredondar(laminas.reduce((soma, lamina) => soma + lamina.falta, 0));
}

export const LAMINAS_POR_PAGINA = 3;
const ALTURA_LAMINA = 297 / LAMINAS_POR_PAGINA;

/** The stub's column, kept by the shop, and the slip's, handed to the client. */
const CANHOTO = MARGEM;
const LARGURA_CANHOTO = 42;
const DOBRA = CANHOTO + LARGURA_CANHOTO + 4;
const LAMINA = DOBRA + 4;
const LARGURA_LAMINA = DIREITA - LAMINA;
const LADO_QR = 30;
const COLUNA_QR = DIREITA - LADO_QR;
const TAMANHO_CODIGO = 5.5;
const LADO_LOGO = 12;
/** Where the header's rule lies below the slip's top edge. */
const REGUA = 26;

const TRACEJADO = [1.6, 1.2];

/** The text cut to one line of `largura` at the current font, an ellipsis marking the cut. */
function emUmaLinha(doc: jsPDF, texto: string, largura: number): string {
  const linhas = quebrarLinhas(doc, texto, largura);
  if (linhas.length <= 1) return linhas[0] ?? '';
  let parte = linhas[0];
  while (parte.length > 1 && doc.getTextWidth(`${parte}…`) > largura) parte = parte.slice(0, -1);
  return `${parte.trimEnd()}…`;
}

/** A small upper-case label with its value below it, the value cut to the width. */
function campo(doc: jsPDF, x: number, y: number, rotulo: string, valor: string, largura: number, tamanho = 8.5, estilo: Estilo = 'bold'): void {
  fonte(doc, 'bold', 6, COR_SUAVE);
  escrever(doc, rotulo.toUpperCase(), x, y);
  fonte(doc, estilo, tamanho, COR_TEXTO);
  escrever(doc, emUmaLinha(doc, valor, largura), x, y + 4.2);
}

function tracejar(doc: jsPDF, x1: number, y1: number, x2: number, y2: number): void {
  doc.setLineDashPattern(TRACEJADO, 0);
  linha(doc, COR_ASSINATURA, 0.25, x1, y1, x2, y2);
  doc.setLineDashPattern([], 0);
}

/** The cut between two slips: a dashed line across the page, led by a pair of scissors. */
function linhaDeCorte(doc: jsPDF, y: number): void {
  doc.setDrawColor(COR_SUAVE[0], COR_SUAVE[1], COR_SUAVE[2]);
  doc.setLineWidth(0.25);
  doc.circle(7.4, y - 1.5, 0.9, 'S');
  doc.circle(7.4, y + 1.5, 0.9, 'S');
  doc.line(8.1, y - 0.9, 12.5, y + 1.1);
  doc.line(8.1, y + 0.9, 12.5, y - 1.1);
  tracejar(doc, 14, y, 210 - 5, y);
}

function canhoto(doc: jsPDF, topo: number, lamina: Lamina, cliente: string, vendaId: number): void {
  fonte(doc, 'bold', 10, COR_TEXTO);
  escrever(doc, `Parcela ${lamina.numero}/${lamina.total}`, CANHOTO, topo + 12);
  campo(doc, CANHOTO, topo + 19, 'Cliente', cliente, LARGURA_CANHOTO);
  campo(doc, CANHOTO, topo + 29, 'Venda', `Nº ${numeroDocumento(vendaId)}`, LARGURA_CANHOTO, 8.5, 'normal');
  campo(doc, CANHOTO, topo + 39, 'Vencimento', formatarData(lamina.vencimento), LARGURA_CANHOTO, 8.5, 'normal');
  campo(doc, CANHOTO, topo + 49, 'Valor a pagar', formatarMoeda(lamina.falta), LARGURA_CANHOTO, 10);
  fonte(doc, 'normal', 8, COR_TEXTO);
  escrever(doc, 'Recebido em ___/___/_____', CANHOTO, topo + 66);
  linha(doc, COR_ASSINATURA, 0.4, CANHOTO, topo + 82, CANHOTO + LARGURA_CANHOTO, topo + 82);
  fonte(doc, 'normal', 6.5, COR_SUAVE);
  escrever(doc, 'Assinatura', CANHOTO + LARGURA_CANHOTO / 2, topo + 85.5, { alinhar: 'center' });
}

/** The company as the other documents head it, in the slip's narrower column. */
function cabecalhoLamina(doc: jsPDF, topo: number, empresa: Empresa, lamina: Lamina, vendaId: number): void {
  let coluna = LAMINA;
  if (empresa.logo) {
    try {
      doc.addImage(empresa.logo, 'PNG', LAMINA, topo + 8, LADO_LOGO, LADO_LOGO, 'logo-empresa', 'FAST');
      coluna = LAMINA + LADO_LOGO + 3;
    } catch {
      // A logo the writer cannot decode is left out, as on the other documents.
    }
  }
  const largura = DIREITA - 45 - coluna;
  fonte(doc, 'bold', 10, COR_TEXTO);
  escrever(doc, emUmaLinha(doc, empresa.nome, largura), coluna, topo + 12);
  fonte(doc, 'normal', 7, COR_SUAVE);
  detalhesDaEmpresa(empresa).forEach((detalhe, k) => {
    escrever(doc, emUmaLinha(doc, detalhe, largura), coluna, topo + 16 + 3.4 * k);
  });

  fonte(doc, 'bold', 11, COR_MARCA);
  escrever(doc, 'Carnê de pagamento', DIREITA, topo + 12, { alinhar: 'right' });
  fonte(doc, 'bold', 9, COR_TEXTO);
  escrever(doc, `Parcela ${lamina.numero}/${lamina.total}`, DIREITA, topo + 17, { alinhar: 'right' });
  fonte(doc, 'normal', 8, COR_SUAVE);
  escrever(doc, `Venda nº ${numeroDocumento(vendaId)}`, DIREITA, topo + 21.5, { alinhar: 'right' });
  linha(doc, COR_REGUA, 0.4, LAMINA, topo + REGUA, DIREITA, topo + REGUA);
}

function lamina(doc: jsPDF, topo: number, empresa: Empresa, dados: Lamina, cliente: string, vendaId: number, codigo: string | null): void {
  cabecalhoLamina(doc, topo, empresa, dados, vendaId);
  const y = topo + REGUA + 5;
  const largura = (codigo ? COLUNA_QR - 6 : DIREITA) - LAMINA;
  campo(doc, LAMINA, y, 'Cliente', cliente, largura, 9.5);
  campo(doc, LAMINA, y + 11, 'Venda', `Nº ${numeroDocumento(vendaId)}`, 26, 8.5, 'normal');
  campo(doc, LAMINA + 28, y + 11, 'Parcela', `${dados.numero}/${dados.total}`, 20, 8.5, 'normal');
  campo(doc, LAMINA + 50, y + 11, 'Vencimento', formatarData(dados.vencimento), 30, 8.5, 'normal');

  fonte(doc, 'bold', 6, COR_SUAVE);
  escrever(doc, 'VALOR A PAGAR', LAMINA, y + 22);
  fonte(doc, 'bold', 16, COR_MARCA);
  escrever(doc, formatarMoeda(dados.falta), LAMINA, y + 29);
  if (dados.recebido > EPSILON) {
    fonte(doc, 'normal', 7.5, COR_SUAVE);
    const partes = [
      `Valor da parcela ${formatarMoeda(dados.valor)}`,
      `Recebido ${formatarMoeda(dados.recebido)}`,
      `Falta ${formatarMoeda(dados.falta)}`,
    ];
    escrever(doc, emUmaLinha(doc, partes.join('  ·  '), largura), LAMINA, y + 34.5);
  }
  if (!codigo) return;

  fonte(doc, 'bold', 8, COR_MARCA);
  escrever(doc, 'Pague com Pix', COLUNA_QR + LADO_QR / 2, y, { alinhar: 'center' });
  desenharQr(doc, codigo, COLUNA_QR, y + 1.5, LADO_QR);
  fonte(doc, 'bold', 6, COR_SUAVE);
  escrever(doc, 'PIX COPIA E COLA', LAMINA, y + 41);
  fonte(doc, 'normal', TAMANHO_CODIGO, COR_TEXTO);
  escrever(doc, partirCodigo(doc, codigo, LARGURA_LAMINA), LAMINA, y + 44.5);
}

/** The sale's open installments, three slips to an A4 page, each with its stub and, with a Pix key, its own code. */
export async function desenharCarne(
  empresa: Empresa,
  vendaId: number,
  cliente: string,
  laminas: readonly Lamina[],
  pix: ConfigPix,
): Promise<jsPDF> {
  const doc = await novoDocumento();
  laminas.forEach((dados, k) => {
    const posicao = k % LAMINAS_POR_PAGINA;
    if (k > 0 && posicao === 0) doc.addPage();
    const topo = posicao * ALTURA_LAMINA;
    canhoto(doc, topo, dados, cliente, vendaId);
    tracejar(doc, DOBRA, topo + 6, DOBRA, topo + ALTURA_LAMINA - 6);
    lamina(doc, topo, empresa, dados, cliente, vendaId, codigoPix(pix, dados.falta, dados.identificador));
    if (posicao < LAMINAS_POR_PAGINA - 1) linhaDeCorte(doc, topo + ALTURA_LAMINA);
  });
  return doc;
}

/** The payment booklet of one sale: a slip for each installment still owed. */
export async function gerarCarne(vendaId: number): Promise<Documento> {
  const [empresa, venda, parcelas, pix] = await Promise.all([lerEmpresa(), lerVenda(vendaId), lerParcelas(vendaId), lerPix()]);
  if (!empresa || !venda) throw new Error('Venda não encontrada.');
  const laminas = laminasDoCarne(venda.id, parcelas);
  if (laminas.length === 0) throw new Error(`A venda nº ${venda.id} não tem parcelas em aberto para o carnê.`);
  const cliente = await lerCliente(venda.cliente_id);
  const doc = await desenharCarne(empresa, venda.id, venda.cliente, laminas, pix);
  const falta = faltaDoCarne(laminas);
  const quantas = laminas.length === 1 ? '1 parcela' : `${laminas.length} parcelas`;
  return {
    doc,
    arquivo: `Carne_${numeroDocumento(venda.id)}_${nomeDeArquivo(venda.cliente)}.pdf`,
    pasta: 'Carnes',
    cliente,
    resumo:
      `Olá ${primeiroNome(venda.cliente)}! Segue o carnê da venda nº ${venda.id}: ${quantas} em aberto, ` +
      `${formatarMoeda(falta)} no total. Obrigado pela preferência!\n— ${empresa.nome}`,
  };
}
