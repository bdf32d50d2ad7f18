// Reads CSV files back through LibreOffice Calc, as a shop owner's spreadsheet would open
// them: UTF-8, ";" between cells, the pt-BR locale (decimal comma), quoted cells kept as
// text. Calc writes each file again as a flat OpenDocument sheet, whose cells carry their
// type and value.

import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { promisify } from 'node:util';

export type CelulaLida = number | string | null;

// Separator ";" (59), text delimiter '"' (34), UTF-8 (76), from line 1, standard column
// types, language pt-BR (1046), quoted cells as text, no detection of dates in plain cells.
const FILTRO_CSV = 'CSV:59,34,76,1,,1046,true,false';

// Calc's own profile, apart from any user's: made once per build folder, since making it
// costs more than the conversion itself.
const PERFIL = resolve(dirname(fileURLToPath(import.meta.url)), '../../../build/perfil-libreoffice');

const ENTIDADES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

function textoDaCelula(xml: string): string {
  return [...xml.matchAll(/<text:p>([\s\S]*?)<\/text:p>|<text:p\/>/g)]
    .map((p) =>
      (p[1] ?? '')
        .replace(/<text:s(?: text:c="(\d+)")?\/>/g, (_, n: string | undefined) => ' '.repeat(Number(n ?? 1)))
        .replace(/<text:line-break\/>/g, '\n')
        .replace(/<[^>]+>/g, '')
        .replace(/&(\w+);/g, (_, nome: string) => ENTIDADES[nome] ?? `&${nome};`),
    )
    .join('\n');
}

function celula(atributos: string, conteudo: string): CelulaLida {
  const tipo = /office:value-type="(\w+)"/.exec(atributos)?.[1];
  if (tipo === 'float') return Number(/office:value="([^"]+)"/.exec(atributos)?.[1]);
  if (tipo === undefined) return null;
  return textoDaCelula(conteudo);
}

function linhasDaFolha(xml: string): CelulaLida[][] {
  const linhas: CelulaLida[][] = [];
  for (const [, atributosLinha, corpo] of xml.matchAll(/<table:table-row([^>]*)>([\s\S]*?)<\/table:table-row>/g)) {
    const linha: CelulaLida[] = [];
    const celulas = /<table:table-cell([^>]*?)(?:\/>|>([\s\S]*?)<\/table:table-cell>)/g;
    for (const [, atributos, conteudo] of corpo.matchAll(celulas)) {
      const repeticoes = Number(/table:number-columns-repeated="(\d+)"/.exec(atributos)?.[1] ?? 1);
      const valor = celula(atributos, conteudo ?? '');
      for (let i = 0; i < repeticoes; i++) linha.push(valor);
    }
    // Calc pads rows and the sheet with empty cells up to its last column and row.
    while (linha.length > 0 && linha[linha.length - 1] === null) linha.pop();
    const vezes = linha.length === 0 ? 1 : Number(/table:number-rows-repeated="(\d+)"/.exec(atributosLinha)?.[1] ?? 1);
    for (let i = 0; i < vezes; i++) linhas.push(linha);
  }
  while (linhas.length > 0 && linhas[linhas.length - 1].length === 0) linhas.pop();
  return linhas;
}

/** The cells of each file, by file name: numbers where Calc read a number, else texts. */
export async function lerComPlanilha(arquivos: readonly string[]): Promise<Map<string, CelulaLida[][]>> {
  const trabalho = await mkdtemp(join(tmpdir(), 'quintabel-calc-'));
  try {
    const saida = join(trabalho, 'saida');
    await promisify(execFile)(
      'soffice',
      [
        `-env:UserInstallation=${pathToFileURL(PERFIL).href}`,
        '--headless',
        '--norestore',
        '--nolockcheck',
        `--infilter=${FILTRO_CSV}`,
        '--convert-to',
        'fods',
        '--outdir',
        saida,
        ...arquivos,
      ],
      { timeout: 240_000 },
    );
    const folhas = new Map<string, CelulaLida[][]>();
    for (const arquivo of arquivos) {
      const nome = basename(arquivo);
      const xml = await readFile(join(saida, nome.replace(/\.csv$/, '.fods')), 'utf8');
      folhas.set(nome, linhasDaFolha(xml));
    }
    return folhas;
  } finally {
    await rm(trabalho, { recursive: true, force: true });
  }
}
