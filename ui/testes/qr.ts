import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { jsPDF } from 'jspdf';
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

/** The codes read on every page, page by page, all pages rendered at once. */
export function lerQrDasPaginas(doc: jsPDF): string[][] {
  return comArquivo(doc, (pasta, arquivo) => {
    execFileSync('pdftoppm', ['-r', '150', '-png', arquivo, join(pasta, 'pagina')]);
    // pdftoppm pads the page numbers to the width of the last one, so the names sort in page order.
    const imagens = readdirSync(pasta).filter((nome) => nome.endsWith('.png')).sort();
    return imagens.map((imagem) => lerQrDaImagem(join(pasta, imagem)));
  });
}
