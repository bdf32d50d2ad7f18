import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { jsPDF } from 'jspdf';
import { bytesDe } from './leitorPdf';

/** Renders a page as a scanner would see it on paper and answers every QR code zbarimg reads there. */
export function lerQrDaPagina(doc: jsPDF, pagina: number, guardarEm?: string): string[] {
  const pasta = mkdtempSync(join(tmpdir(), 'leitor-qr-'));
  try {
    const arquivo = join(pasta, 'documento.pdf');
    writeFileSync(arquivo, bytesDe(doc));
    const imagem = join(pasta, 'pagina');
    execFileSync('pdftoppm', ['-r', '150', '-png', '-singlefile', '-f', String(pagina), '-l', String(pagina), arquivo, imagem]);
    if (guardarEm) execFileSync('cp', [`${imagem}.png`, guardarEm]);
    // zbarimg ends with 4 when it finds no code: that is an answer here, not a failure.
    try {
      const lido = execFileSync('zbarimg', ['--raw', '-q', '-Sdisable', '-Sqrcode.enable', `${imagem}.png`], { encoding: 'utf8' });
      return lido.split('\n').filter((linha) => linha !== '');
    } catch (erro) {
      if ((erro as { status?: number }).status === 4) return [];
      throw erro;
    }
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
}
