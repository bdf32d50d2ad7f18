import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { jsPDF } from 'jspdf';
import { hasError, isStaticPix, parsePix } from 'pix-utils';
import { bytesDe } from './leitorPdf';

/** Every QR code zbarimg reads on an image. */
function lerQrDaImagem(imagem: string): string[] {
  // zbarimg ends with 4 when it finds no code: that is an answer here, not a failure.
  try {
    const lido = execFileSync('zbarimg', ['--raw', '-q', '-Sdisable', '-Sqrcode.enable', imagem], { encoding: 'utf8' });
    return lido.split('\n').filter((linha) => linha !== '');
  } catch (erro) {
    if ((erro as { status?: number }).status === 4) return [];
    throw erro;
  }
}

/** The document written into a scratch folder, handed to `ler` with its path, the folder removed after. */
function comArquivo<T>(doc: jsPDF, ler: (pasta: string, arquivo: string) => T): T {
  const pasta = mkdtempSync(join(tmpdir(), 'leitor-qr-'));
  try {
    const arquivo = join(pasta, 'documento.pdf');
    writeFileSync(arquivo, bytesDe(doc));
    return ler(pasta, arquivo);
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
}

/** Renders a page as a scanner would see it on paper and answers every QR code zbarimg reads there. */
export function lerQrDaPagina(doc: jsPDF, pagina: number, guardarEm?: string): string[] {
  return comArquivo(doc, (pasta, arquivo) => {
    const imagem = join(pasta, 'pagina');
    execFileSync('pdftoppm', ['-r', '150', '-png', '-singlefile', '-f', String(pagina), '-l', String(pagina), arquivo, imagem]);
    if (guardarEm) execFileSync('cp', [`${imagem}.png`, guardarEm]);
    return lerQrDaImagem(`${imagem}.png`);
  });
}

/** The codes read on every page of a PDF file, page by page, all pages rendered at once; the first page's image kept where asked. */
export function lerQrDoArquivo(arquivo: string, guardarPrimeira?: string): string[][] {
  const pasta = mkdtempSync(join(tmpdir(), 'leitor-qr-paginas-'));
  try {
    execFileSync('pdftoppm', ['-r', '150', '-png', arquivo, join(pasta, 'pagina')]);
    // pdftoppm pads the page numbers to the width of the last one, so the names sort in page order.
    const imagens = readdirSync(pasta).sort();
    if (guardarPrimeira) execFileSync('cp', [join(pasta, imagens[0]), guardarPrimeira]);
    return imagens.map((imagem) => lerQrDaImagem(join(pasta, imagem)));
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
}

/** The codes read on every page of the document, page by page. */
export function lerQrDasPaginas(doc: jsPDF): string[][] {
  return comArquivo(doc, (_pasta, arquivo) => lerQrDoArquivo(arquivo));
}

/** CRC-16/CCITT-FALSE of the payload up to its CRC field's value, as a Pix code ends with it in four hex digits. */
export function crcDoPix(codigo: string): string {
  let crc = 0xffff;
  for (const byte of new TextEncoder().encode(codigo.slice(0, -4))) {
    crc ^= byte << 8;
    for (let bit = 0; bit < 8; bit++) crc = crc & 0x8000 ? ((crc << 1) ^ 0x1021) & 0xffff : (crc << 1) & 0xffff;
  }
  return crc.toString(16).toUpperCase().padStart(4, '0');
}

/** What a scanned static Pix code asks for; fails unless it ends with its own CRC and the library reads it. */
export function lerCodigoPix(codigo: string): { valor: number; identificador: string } {
  if (codigo.slice(-8, -4) !== '6304' || codigo.slice(-4) !== crcDoPix(codigo)) throw new Error(`CRC errado: ${codigo}`);
  const lido = parsePix(codigo);
  if (hasError(lido) || !isStaticPix(lido)) throw new Error(`não é um código Pix estático: ${codigo}`);
  return { valor: Number(lido.transactionAmount), identificador: String(lido.txid) };
}
