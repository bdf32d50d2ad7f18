import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { jsPDF } from 'jspdf';

// Reads a document back the way a viewer sees it, through poppler: word boxes from pdftotext,
// fonts and colours from pdftohtml. Positions come back in millimetres from the top-left corner.

const MM = 25.4 / 72;
// poppler boxes a base-14 Helvetica word from ascent 0.718 to descent -0.207 of the font size,
// which puts the baseline 0.207/0.925 of the box height above its bottom.
const DESCIDA = 0.207 / 0.925;
// pdftohtml reports whole pixels; at zoom 2 every half-point size of the documents is whole.
const ZOOM = 2;

export interface Trecho {
  texto: string;
  x0: number;
  x1: number;
  /** Baseline. */
  base: number;
  /** Top of the word box. */
  topo: number;
}

export interface EstiloTexto {
  texto: string;
  /** "Helvetica", "Helvetica-Bold", … */
  fonte: string;
  cor: [number, number, number];
  /** Size in points. */
  tamanho: number;
}

export interface PdfLido {
  paginas: Trecho[][][];
  estilos: EstiloTexto[][];
  /** Number of pages as pdfinfo reports it. */
  numeroPaginas: number;
  /** Page size in millimetres. */
  tamanhoPagina: [number, number];
}

function atributo(tag: string, nome: string): string {
  return new RegExp(`${nome}="([^"]*)"`).exec(tag)?.[1] ?? '';
}

function desescapar(texto: string): string {
  return texto
    .replace(/<[^>]+>/g, '')
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&#39;|&apos;/g, "'")
    .replace(/&amp;/g, '&');
}

function lerCaixas(xml: string): Trecho[][][] {
  return xml
    .split('<page ')
    .slice(1)
    .map((pagina) =>
      pagina
        .split('<line ')
        .slice(1)
        .map((linha) =>
          [...linha.matchAll(/<word ([^>]*)>([^<]*)<\/word>/g)].map(([, tag, texto]) => {
            const y0 = Number(atributo(tag, 'yMin'));
            const y1 = Number(atributo(tag, 'yMax'));
            return {
              texto: desescapar(texto),
              x0: Number(atributo(tag, 'xMin')) * MM,
              x1: Number(atributo(tag, 'xMax')) * MM,
              base: (y1 - (y1 - y0) * DESCIDA) * MM,
              topo: y0 * MM,
            };
          }),
        ),
    );
}

function lerEstilos(xml: string): EstiloTexto[][] {
  const fontes = new Map<string, { familia: string; cor: [number, number, number]; tamanho: number }>();
  return xml
    .split('<page ')
    .slice(1)
    .map((pagina) => {
      for (const [tag] of pagina.matchAll(/<fontspec [^>]*>/g)) {
        fontes.set(atributo(tag, 'id'), {
          familia: atributo(tag, 'family'),
          cor: [1, 3, 5].map((i) => parseInt(atributo(tag, 'color').slice(i, i + 2), 16)) as [number, number, number],
          tamanho: Number(atributo(tag, 'size')) / ZOOM,
        });
      }
      return [...pagina.matchAll(/<text ([^>]*)>(.*?)<\/text>/g)].map(([, tag, conteudo]) => {
        const fonte = fontes.get(atributo(tag, 'font'));
        const negrito = conteudo.includes('<b>');
        return {
          texto: desescapar(conteudo),
          fonte: `${fonte?.familia ?? '?'}${negrito ? '-Bold' : ''}`,
          cor: fonte?.cor ?? [-1, -1, -1],
          tamanho: fonte?.tamanho ?? 0,
        };
      });
    });
}

export function bytesDe(doc: jsPDF): Uint8Array {
  return new Uint8Array(doc.output('arraybuffer'));
}

export function lerPdf(pdf: jsPDF | Uint8Array): PdfLido {
  const pasta = mkdtempSync(join(tmpdir(), 'leitor-pdf-'));
  try {
    const arquivo = join(pasta, 'documento.pdf');
    writeFileSync(arquivo, pdf instanceof Uint8Array ? pdf : bytesDe(pdf));
    // A long document's word boxes run past the default 1 MB of output.
    const saida = { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 } as const;
    const caixas = execFileSync('pdftotext', ['-bbox-layout', arquivo, '-'], saida);
    const html = execFileSync('pdftohtml', ['-xml', '-i', '-zoom', String(ZOOM), '-stdout', arquivo], saida);
    const info = execFileSync('pdfinfo', [arquivo], { encoding: 'utf8' });
    const tamanho = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
    return {
      paginas: lerCaixas(caixas),
      estilos: lerEstilos(html),
      numeroPaginas: Number(/Pages:\s+(\d+)/.exec(info)?.[1]),
      tamanhoPagina: [Number(tamanho?.[1]) * MM, Number(tamanho?.[2]) * MM],
    };
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
}

function palavrasDe(frase: string): string[] {
  return frase.split(/[\s\u00a0]+/).filter((palavra) => palavra !== '');
}

/** Every place on a page (1-based) where the words of the phrase follow one another on a line. */
export function acharTodos(pdf: PdfLido, pagina: number, frase: string): Trecho[] {
  const procuradas = palavrasDe(frase);
  const achados: Trecho[] = [];
  for (const linha of pdf.paginas[pagina - 1] ?? []) {
    for (let i = 0; i + procuradas.length <= linha.length; i++) {
      const trecho = linha.slice(i, i + procuradas.length);
      if (trecho.every((palavra, k) => palavra.texto === procuradas[k])) {
        achados.push({
          texto: frase,
          x0: trecho[0].x0,
          x1: trecho[trecho.length - 1].x1,
          base: trecho[0].base,
          topo: Math.min(...trecho.map((palavra) => palavra.topo)),
        });
      }
    }
  }
  return achados;
}

/** The one place of a phrase on a page; fails the test when it is missing or repeated. */
export function achar(pdf: PdfLido, pagina: number, frase: string): Trecho {
  const achados = acharTodos(pdf, pagina, frase);
  if (achados.length !== 1) {
    throw new Error(`"${frase}" aparece ${achados.length} vezes na página ${pagina}:\n${textoDaPagina(pdf, pagina)}`);
  }
  return achados[0];
}

export function textoDaPagina(pdf: PdfLido, pagina: number): string {
  return (pdf.paginas[pagina - 1] ?? []).map((linha) => linha.map((palavra) => palavra.texto).join(' ')).join('\n');
}

/** The fonts with which text was drawn, over all pages. */
export function fontesUsadas(pdf: PdfLido): string[] {
  return [...new Set(pdf.estilos.flat().map((estilo) => estilo.fonte))].sort();
}

/**
 * Whether a colour read back is the one drawn: the writer stores each channel with three
 * decimals of its 0-1 value, so it may come back one unit lower.
 */
export function mesmaCor(lida: [number, number, number], esperada: [number, number, number]): boolean {
  return lida.every((canal, i) => Math.abs(canal - esperada[i]) <= 1);
}

/** Style of the text element of a page that contains the phrase. */
export function estiloDe(pdf: PdfLido, pagina: number, frase: string): EstiloTexto | undefined {
  return pdf.estilos[pagina - 1]?.find((estilo) => estilo.texto.replace(/\u00a0/g, ' ').includes(frase));
}

/** The words of a page lying on a baseline, left to right: one visual row of a table. */
export function fileiraNaAltura(pdf: PdfLido, pagina: number, base: number): string {
  return (pdf.paginas[pagina - 1] ?? [])
    .flat()
    .filter((palavra) => Math.abs(palavra.base - base) < 0.3)
    .sort((a, b) => a.x0 - b.x0)
    .map((palavra) => palavra.texto)
    .join(' ');
}

/** The visual row in which a phrase appears once. */
export function fileiraDe(pdf: PdfLido, pagina: number, frase: string): string {
  return fileiraNaAltura(pdf, pagina, achar(pdf, pagina, frase).base);
}
