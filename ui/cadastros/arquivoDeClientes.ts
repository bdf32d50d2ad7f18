// Reading the files shops keep their clients in: a spreadsheet saved as CSV
// (Excel in Brazil writes `;` and Windows-1252; other programs `,` and UTF-8)
// and the contacts file a phone or a webmail exports (vCard 2.1, 3.0, 4.0).
// This module only turns bytes into rows and cards; which columns mean what
// and which rows go in is decided in importarClientes.

import Papa from 'papaparse';
import ICAL from 'ical.js';

export type Codificacao = 'UTF-8' | 'Windows-1252' | 'UTF-16';

/** A client field a file can fill. */
export type CampoImportado =
  | 'nome'
  | 'cpf_cnpj'
  | 'telefone'
  | 'whatsapp'
  | 'email'
  | 'rua'
  | 'numero'
  | 'bairro'
  | 'cidade'
  | 'estado'
  | 'observacao';

export type CamposLidos = Partial<Record<CampoImportado, string>>;

/** One spreadsheet row: `numero` as the spreadsheet program shows it (the header is row 1). */
export interface LinhaDaPlanilha {
  numero: number;
  valores: string[];
  /** Why the row could not be read; the row is left out. */
  ilegivel?: string;
}

export interface Planilha {
  tipo: 'planilha';
  codificacao: Codificacao;
  separador: string;
  colunas: string[];
  linhas: LinhaDaPlanilha[];
}

/** One card of a contacts file, counted from 1 in the file's order. */
export interface Cartao {
  numero: number;
  campos: CamposLidos;
  ilegivel?: string;
}

export interface Contatos {
  tipo: 'contatos';
  codificacao: Codificacao;
  cartoes: Cartao[];
}

export type ArquivoDeClientes = Planilha | Contatos;

const NAO_E_PLANILHA = 'O arquivo escolhido não é uma planilha CSV nem um arquivo de contatos (vCard).';

// Files people pick by mistake, told apart by their first bytes.
const ASSINATURAS: [number[], string][] = [
  [[0x50, 0x4b, 0x03, 0x04], 'Planilhas do Excel precisam ser salvas antes como CSV (Arquivo → Salvar como → CSV).'],
  [[0xd0, 0xcf, 0x11, 0xe0], 'Planilhas do Excel precisam ser salvas antes como CSV (Arquivo → Salvar como → CSV).'],
  [[0x89, 0x50, 0x4e, 0x47], NAO_E_PLANILHA],
  [[0xff, 0xd8, 0xff], NAO_E_PLANILHA],
  [[0x47, 0x49, 0x46, 0x38], NAO_E_PLANILHA],
  [[0x25, 0x50, 0x44, 0x46], NAO_E_PLANILHA],
];

function comecaCom(bytes: Uint8Array, inicio: readonly number[]): boolean {
  return inicio.every((b, i) => bytes[i] === b);
}

// Node since 20.18.3 decodes windows-1252 as ISO-8859-1, giving C1 controls for the bytes 0x80
// to 0x9F (https://github.com/nodejs/node/issues/60888); WebKit decodes them right. Mending them
// afterwards keeps the tests and the benchmark, which run under Node, reading what the program
// reads; drop it once Node decodes those bytes itself.
const CP1252_80_9F = '€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f\u0090‘’“”•–—˜™š›œ\u009džŸ';
const emendarCp1252 = (texto: string) =>
  texto.replace(/[\u0080-\u009f]/g, (c) => CP1252_80_9F[c.charCodeAt(0) - 0x80]);

/**
 * The text of the file and how it was written: a byte-order mark decides; else UTF-8 when
 * the bytes are valid UTF-8, else Windows-1252, which is what Excel in Brazil writes.
 */
export function decodificar(bytes: Uint8Array): { texto: string; codificacao: Codificacao } {
  if (comecaCom(bytes, [0xef, 0xbb, 0xbf])) return { texto: new TextDecoder('utf-8').decode(bytes), codificacao: 'UTF-8' };
  if (comecaCom(bytes, [0xff, 0xfe])) return { texto: new TextDecoder('utf-16le').decode(bytes), codificacao: 'UTF-16' };
  if (comecaCom(bytes, [0xfe, 0xff])) return { texto: new TextDecoder('utf-16be').decode(bytes), codificacao: 'UTF-16' };
  try {
    return { texto: new TextDecoder('utf-8', { fatal: true }).decode(bytes), codificacao: 'UTF-8' };
  } catch {
    return { texto: emendarCp1252(new TextDecoder('windows-1252').decode(bytes)), codificacao: 'Windows-1252' };
  }
}

/** Reads a picked file; fails with one sentence when it holds nothing that can be imported. */
export function lerArquivoDeClientes(bytes: Uint8Array): ArquivoDeClientes {
  if (bytes.length === 0) throw new Error('O arquivo está vazio.');
  for (const [inicio, frase] of ASSINATURAS) if (comecaCom(bytes, inicio)) throw new Error(frase);
  const { texto, codificacao } = decodificar(bytes);
  // Text files hold no NUL characters; anything else that got this far is binary.
  if (texto.slice(0, 4096).includes('\0')) throw new Error(NAO_E_PLANILHA);
  if (texto.trim() === '') throw new Error('O arquivo está vazio.');
  return /^\s*BEGIN:VCARD[ \t]*(\r|\n|$)/i.test(texto) ? lerContatos(texto, codificacao) : lerPlanilha(texto, codificacao);
}

const vazia = (valores: readonly string[]) => valores.every((v) => v.trim() === '');

const SEPARADORES = [';', ',', '\t'];

/**
 * The separator of a spreadsheet, by its header: the one of `;`, `,` and tab that appears
 * most often in the first line that is not blank, outside quotes; `;` when none does.
 */
export function detectarSeparador(texto: string): string {
  const cabecalho = texto.split(/\r\n|\r|\n/).find((l) => l.trim() !== '') ?? '';
  const foraDeAspas = cabecalho.replace(/"[^"]*("|$)/g, '');
  const contagens = SEPARADORES.map((s) => foraDeAspas.split(s).length - 1);
  const maior = Math.max(...contagens);
  return maior === 0 ? ';' : SEPARADORES[contagens.indexOf(maior)];
}

// Excel's own hint on the first line, "sep=;", names the separator and is no row of the sheet.
const DICA_DO_EXCEL = /^sep=(.)\r?\n/i;

function lerPlanilha(inteiro: string, codificacao: Codificacao): Planilha {
  const dica = DICA_DO_EXCEL.exec(inteiro);
  const texto = dica ? inteiro.slice(dica[0].length) : inteiro;
  const separador = dica ? dica[1] : detectarSeparador(texto);
  const resultado = Papa.parse<string[]>(texto, { delimiter: separador, skipEmptyLines: false });
  const ilegiveis = new Map<number, string>();
  for (const erro of resultado.errors) {
    if (erro.type !== 'Quotes' || erro.row === undefined) continue;
    ilegiveis.set(
      erro.row,
      erro.code === 'MissingQuotes'
        ? 'aspas abertas e não fechadas: o arquivo não pôde ser lido a partir desta linha'
        : 'aspas fora do lugar',
    );
  }
  const dados = resultado.data;
  const cabecalho = dados.findIndex((valores) => !vazia(valores));
  if (cabecalho < 0) throw new Error('O arquivo está vazio.');
  const colunas = dados[cabecalho].map((c) => c.trim());
  const linhas: LinhaDaPlanilha[] = [];
  for (let i = cabecalho + 1; i < dados.length; i++) {
    const valores = dados[i];
    if (vazia(valores) && !ilegiveis.has(i)) continue;
    const linha: LinhaDaPlanilha = { numero: i + 1, valores };
    const motivo = ilegiveis.get(i);
    // A value with an unquoted separator pushes the rest of its row into the wrong columns.
    const sobra = valores.slice(colunas.length).some((v) => v.trim() !== '');
    if (motivo) linha.ilegivel = motivo;
    else if (sobra) linha.ilegivel = `${valores.length} colunas, mas o cabeçalho tem ${colunas.length}`;
    linhas.push(linha);
  }
  if (linhas.length === 0) throw new Error('A planilha não tem nenhuma linha de clientes abaixo do cabeçalho.');
  return { tipo: 'planilha', codificacao, separador, colunas, linhas };
}

// The properties that become client fields; the rest of a card (photos, birthdays,
// the phone's own fields) is dropped before parsing.
const PROPRIEDADES = new Set(['VERSION', 'FN', 'N', 'ORG', 'TEL', 'EMAIL', 'ADR', 'NOTE']);

interface LinhaVcard {
  nome: string;
  parametros: string[];
  valor: string;
}

// `item1.TEL;TYPE=CELL:…` into its name (group dropped), parameters and value.
function partir(linha: string): LinhaVcard | undefined {
  let aspas = false;
  let fim = -1;
  for (let i = 0; i < linha.length; i++) {
    const c = linha[i];
    if (c === '"') aspas = !aspas;
    else if (c === ':' && !aspas) {
      fim = i;
      break;
    }
  }
  if (fim < 0) return undefined;
  const [cabeca, ...parametros] = linha.slice(0, fim).split(';');
  const nome = cabeca.slice(cabeca.lastIndexOf('.') + 1).toUpperCase();
  return { nome, parametros, valor: linha.slice(fim + 1) };
}

const ehQuotedPrintable = (parametros: readonly string[]) =>
  parametros.some((p) => /^(ENCODING=)?QUOTED-PRINTABLE$/i.test(p.trim()));

/** Joins folded lines (a leading blank) and 2.1's quoted-printable soft breaks (a trailing "="). */
function desdobrar(texto: string): string[] {
  const linhas: string[] = [];
  let atual: string | undefined;
  for (const linha of texto.split(/\r\n|\r|\n/)) {
    if (atual !== undefined && atual.endsWith('=') && ehQuotedPrintable(partir(atual)?.parametros ?? [])) {
      atual = atual.slice(0, -1) + linha;
    } else if (atual !== undefined && /^[ \t]/.test(linha)) {
      atual += linha.slice(1);
    } else {
      if (atual !== undefined) linhas.push(atual);
      atual = linha;
    }
  }
  if (atual !== undefined) linhas.push(atual);
  return linhas;
}

function decodificarQuotedPrintable(valor: string, charset: string): string {
  const bytes: number[] = [];
  for (let i = 0; i < valor.length; i++) {
    const c = valor[i];
    const hexa = c === '=' ? valor.slice(i + 1, i + 3) : '';
    if (/^[0-9A-F]{2}$/i.test(hexa)) {
      bytes.push(parseInt(hexa, 16));
      i += 2;
    } else {
      // Outside the escapes a quoted-printable value is plain ASCII; anything else came in
      // already decoded with the file and is kept as its UTF-8 bytes.
      bytes.push(...new TextEncoder().encode(c));
    }
  }
  let decodificador: TextDecoder;
  try {
    decodificador = new TextDecoder(charset);
  } catch {
    decodificador = new TextDecoder('utf-8');
  }
  return decodificador.decode(Uint8Array.from(bytes));
}

/**
 * A 2.1 line in the 3.0 form the parser reads: bare parameters (`TEL;CELL`) become types,
 * quoted-printable values are decoded in their CHARSET, and the value is escaped as 3.0 wants
 * (2.1 separates the parts of N and ADR with ";" and knows no other escape).
 */
function linhaDa21(linha: LinhaVcard): string {
  const tipos: string[] = [];
  const outros: string[] = [];
  let charset = 'utf-8';
  let qp = false;
  for (const bruto of linha.parametros) {
    const parametro = bruto.trim();
    const igual = parametro.indexOf('=');
    const chave = (igual < 0 ? '' : parametro.slice(0, igual)).toUpperCase();
    const valor = igual < 0 ? parametro : parametro.slice(igual + 1);
    if (chave === 'CHARSET') charset = valor;
    else if (/^QUOTED-PRINTABLE$/i.test(valor) && (chave === '' || chave === 'ENCODING')) qp = true;
    else if (chave === 'ENCODING' || /^(8BIT|7BIT|BASE64)$/i.test(valor)) continue;
    else if (chave === '' || chave === 'TYPE') tipos.push(...valor.split(','));
    else outros.push(`${chave}=${valor}`);
  }
  const texto = qp ? decodificarQuotedPrintable(linha.valor, charset) : linha.valor;
  const escapado = texto
    .replace(/\\(?!;)/g, '\\\\')
    .replace(/,/g, '\\,')
    .replace(/\r\n|\r|\n/g, '\\n');
  const parametros = [...(tipos.length > 0 ? [`TYPE=${tipos.join(',')}`] : []), ...outros];
  return [linha.nome, ...parametros].join(';') + ':' + escapado;
}

function lerContatos(texto: string, codificacao: Codificacao): Contatos {
  const cartoes: Cartao[] = [];
  let aberto: string[] | undefined;
  for (const linha of desdobrar(texto)) {
    if (/^BEGIN:VCARD\s*$/i.test(linha)) {
      if (aberto) cartoes.push(cartaoIlegivel(cartoes.length + 1, 'o contato não termina com END:VCARD'));
      aberto = [];
    } else if (/^END:VCARD\s*$/i.test(linha)) {
      if (aberto) cartoes.push(lerCartao(cartoes.length + 1, aberto));
      aberto = undefined;
    } else if (aberto && linha.trim() !== '') {
      aberto.push(linha);
    }
  }
  if (aberto) cartoes.push(cartaoIlegivel(cartoes.length + 1, 'o contato não termina com END:VCARD'));
  return { tipo: 'contatos', codificacao, cartoes };
}

function cartaoIlegivel(numero: number, motivo: string): Cartao {
  return { numero, campos: {}, ilegivel: motivo };
}

type Jcard = [string, [string, Record<string, string | string[]>, string, ...unknown[]][], unknown[]];

function lerCartao(numero: number, linhas: string[]): Cartao {
  const partes = linhas.map(partir).filter((l): l is LinhaVcard => l !== undefined && PROPRIEDADES.has(l.nome));
  const versao = partes.find((l) => l.nome === 'VERSION')?.valor.trim();
  // Some programs write 3.0 cards with 2.1's quoted-printable values; they are read the 2.1 way.
  const de21 = (versao !== '3.0' && versao !== '4.0') || partes.some((l) => ehQuotedPrintable(l.parametros));
  const corpo = partes
    .filter((l) => l.nome !== 'VERSION')
    .map((l) => (de21 ? linhaDa21(l) : [l.nome, ...l.parametros].join(';') + ':' + l.valor));
  let jcard: Jcard;
  try {
    jcard = ICAL.parse(['BEGIN:VCARD', `VERSION:${de21 ? '3.0' : versao}`, ...corpo, 'END:VCARD'].join('\r\n')) as unknown as Jcard;
  } catch {
    return cartaoIlegivel(numero, 'o contato não pôde ser lido');
  }
  return { numero, campos: camposDoCartao(jcard[1]) };
}

// A part given as a list (an unescaped comma inside it) is put back together with `juncao`.
const textoDe = (valor: unknown, juncao = ' '): string =>
  Array.isArray(valor) ? valor.map((v) => textoDe(v, juncao)).join(juncao) : typeof valor === 'string' ? valor : '';

// The parts of a structured value (N, ADR): the parser gives a single part as plain text.
const partesDe = (valor: unknown, juncao = ' '): string[] =>
  Array.isArray(valor) ? valor.map((v) => textoDe(v, juncao)) : [textoDe(valor)];

function tiposDe(parametros: Record<string, string | string[]>): string[] {
  const tipo = parametros.type ?? [];
  return (Array.isArray(tipo) ? tipo : [tipo]).flatMap((t) => t.toLowerCase().split(','));
}

function camposDoCartao(propriedades: Jcard[1]): CamposLidos {
  const campos: CamposLidos = {};
  const celulares: string[] = [];
  const fixos: string[] = [];
  let nomeComposto = '';
  let organizacao = '';
  for (const [nome, parametros, , valor] of propriedades) {
    if (nome === 'fn') campos.nome ??= textoDe(valor).trim();
    else if (nome === 'n') {
      const [sobrenome = '', proprio = '', meio = ''] = partesDe(valor);
      nomeComposto ||= [proprio, meio, sobrenome].filter((p) => p.trim() !== '').join(' ');
    } else if (nome === 'org') organizacao ||= partesDe(valor)[0];
    else if (nome === 'tel') {
      const numero = textoDe(valor).replace(/^tel:/i, '');
      const tipos = tiposDe(parametros);
      (tipos.includes('cell') || tipos.includes('mobile') ? celulares : fixos).push(numero);
    } else if (nome === 'email') campos.email ??= textoDe(valor);
    else if (nome === 'note') campos.observacao ??= textoDe(valor, ',');
    else if (nome === 'adr' && campos.rua === undefined) {
      const [, complemento = '', rua = '', cidade = '', estado = ''] = partesDe(valor, ',');
      Object.assign(campos, { bairro: complemento, rua, cidade, estado });
    }
  }
  if (!campos.nome) campos.nome = nomeComposto || organizacao;
  // The cell phone is the one WhatsApp reaches; a second cell phone stands in for a landline.
  campos.whatsapp = celulares[0] ?? '';
  campos.telefone = fixos[0] ?? celulares[1] ?? '';
  return campos;
}
