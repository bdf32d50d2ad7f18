import { nativo } from '../data/banco';
import { formatarNumeroPlanilha } from '../data/formatos';
import { salvarArquivo } from '../data/ponte';

/** A number becomes a number of the spreadsheet; anything else a text. */
export type CelulaCsv = number | string;

function celula(valor: CelulaCsv): string {
  if (typeof valor === 'number') return formatarNumeroPlanilha(valor);
  return `"${valor.replaceAll('"', '""')}"`;
}

/**
 * The file's bytes: UTF-8 with a byte-order mark, so spreadsheets read the accents, cells
 * joined by ";" and rows by CRLF, as a pt-BR spreadsheet opens a file without asking.
 */
export function bytesCsv(linhas: readonly (readonly CelulaCsv[])[]): Uint8Array {
  const texto = linhas.map((linha) => linha.map(celula).join(';')).join('\r\n');
  return new TextEncoder().encode(`\ufeff${texto}`);
}

/** False when the user cancelled the dialog; nothing is written then. */
export async function exportarCsv(nome: string, linhas: readonly (readonly CelulaCsv[])[]): Promise<boolean> {
  const caminho = await salvarArquivo('Exportar planilha', nome, [{ nome: 'Planilha CSV', extensoes: ['csv'] }]);
  if (caminho === null) return false;
  // A failure goes up as the system said it, like every other file the program writes.
  await nativo.salvarBinario(caminho, bytesCsv(linhas));
  return true;
}
