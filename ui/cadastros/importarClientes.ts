// Bringing clients in from a file: which column of a spreadsheet fills which
// field, the values made as the client dialog stores them, which rows are left
// out and why, and the one write of all the rest.

import { consulta, nativo, transacao } from '../data/banco';
import { escolherArquivo } from '../data/ponte';
import { mascaraCpfCnpj, mascaraTelefone, soDigitos } from '../data/formatos';
import { textoDoErro } from '../data/textoDoErro';
import { lerArquivoDeClientes, type ArquivoDeClientes, type CampoImportado, type CamposLidos, type Planilha } from './arquivoDeClientes';
import { CLIENTE_VAZIO, type CamposCliente } from './clientes';

/** Larger files are refused before they are read. */
export const TAMANHO_MAXIMO = 20 * 1048576;

export const ROTULOS_DOS_CAMPOS: Record<CampoImportado, string> = {
  nome: 'Nome',
  cpf_cnpj: 'CPF / CNPJ',
  telefone: 'Telefone',
  whatsapp: 'WhatsApp',
  email: 'E-mail',
  rua: 'Rua',
  numero: 'Número',
  bairro: 'Bairro',
  cidade: 'Cidade',
  estado: 'UF',
  observacao: 'Observação',
};

/** For each column of the spreadsheet, the field it fills, or null when it is not imported. */
export type Correspondencia = (CampoImportado | null)[];

// Usual headers, in the order they claim a field: a column named "WhatsApp" takes that field
// before a "Celular" column does, which then falls back to the phone.
const CABECALHOS: [string[], CampoImportado[]][] = [
  [['nome', 'nome completo', 'nome do cliente', 'cliente', 'razao social', 'nome razao social', 'name', 'full name'], ['nome']],
  [['nome fantasia', 'apelido'], ['nome']],
  [['cpf cnpj', 'cpf', 'cnpj', 'cpf ou cnpj', 'documento', 'doc', 'cpf cnpj do cliente'], ['cpf_cnpj']],
  [['whatsapp', 'whats', 'zap', 'whatsapp celular'], ['whatsapp', 'telefone']],
  [['celular', 'cel', 'telefone celular', 'fone celular', 'mobile'], ['whatsapp', 'telefone']],
  [['telefone', 'fone', 'tel', 'telefone fixo', 'telefone residencial', 'telefone comercial', 'phone', 'contato'], ['telefone', 'whatsapp']],
  [['e mail', 'email', 'correio eletronico', 'e mail do cliente'], ['email']],
  [['endereco', 'rua', 'logradouro', 'endereco rua', 'address'], ['rua']],
  [['numero', 'n', 'no', 'num', 'nro'], ['numero']],
  [['bairro'], ['bairro']],
  [['cidade', 'municipio', 'city'], ['cidade']],
  [['estado', 'uf', 'state'], ['estado']],
  [['observacao', 'observacoes', 'obs', 'anotacoes', 'notas', 'nota'], ['observacao']],
];

/** Lower case, no accents, any run of other characters one blank: "E-mail" and "email " meet. */
export function simplificar(texto: string): string {
  return texto
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, ' ')
    .trim();
}

/** The field each column fills, by its header; each field is filled by one column at most. */
export function corresponderColunas(colunas: readonly string[]): Correspondencia {
  const correspondencia: Correspondencia = colunas.map(() => null);
  const usados = new Set<CampoImportado>();
  const simples = colunas.map(simplificar);
  for (const [nomes, campos] of CABECALHOS) {
    simples.forEach((cabecalho, coluna) => {
      if (correspondencia[coluna] !== null || !nomes.includes(cabecalho)) return;
      const campo = campos.find((c) => !usados.has(c));
      if (!campo) return;
      correspondencia[coluna] = campo;
      usados.add(campo);
    });
  }
  return correspondencia;
}

/** The sentence that keeps a spreadsheet from being imported with this match, or null. */
export function problemaDaCorrespondencia(correspondencia: Correspondencia): string | null {
  return correspondencia.includes('nome')
    ? null
    : 'A planilha não tem uma coluna de nome: escolha abaixo qual coluna traz o nome dos clientes.';
}

const UFS: Record<string, string> = {
  acre: 'AC', alagoas: 'AL', amapa: 'AP', amazonas: 'AM', bahia: 'BA', ceara: 'CE', 'distrito federal': 'DF',
  'espirito santo': 'ES', goias: 'GO', maranhao: 'MA', 'mato grosso': 'MT', 'mato grosso do sul': 'MS',
  'minas gerais': 'MG', para: 'PA', paraiba: 'PB', parana: 'PR', pernambuco: 'PE', piaui: 'PI', 'rio de janeiro': 'RJ',
  'rio grande do norte': 'RN', 'rio grande do sul': 'RS', rondonia: 'RO', roraima: 'RR', 'santa catarina': 'SC',
  'sao paulo': 'SP', sergipe: 'SE', tocantins: 'TO',
};

/** The two-letter state as the dialog keeps it; a state written out in full is turned into its letters. */
export function normalizarUf(texto: string): string {
  const simples = simplificar(texto);
  if (/^[a-z]{2}$/.test(simples)) return simples.toUpperCase();
  return UFS[simples] ?? '';
}

/**
 * A phone as the client dialog stores it, after what phones and spreadsheets add in front of the
 * number: "+55" or "0055", a leading 0 before the area code, and a carrier code ("0 21 11 …").
 */
export function normalizarTelefone(texto: string): string {
  let digitos = soDigitos(texto);
  if (digitos.startsWith('00')) digitos = digitos.slice(2);
  if (digitos.startsWith('55') && (digitos.length === 12 || digitos.length === 13)) digitos = digitos.slice(2);
  if (digitos.startsWith('0') && (digitos.length === 13 || digitos.length === 14)) digitos = digitos.slice(3);
  if (digitos.startsWith('0') && (digitos.length === 11 || digitos.length === 12)) digitos = digitos.slice(1);
  return mascaraTelefone(digitos);
}

/** CPF or CNPJ masked; a number a spreadsheet kept as a number lost its leading zeros, which come back. */
export function normalizarCpfCnpj(texto: string): string {
  const digitos = soDigitos(texto);
  if (digitos === '') return '';
  const soNumero = /^\s*\d+\s*$/.test(texto);
  if (soNumero && digitos.length >= 9 && digitos.length <= 10) return mascaraCpfCnpj(digitos.padStart(11, '0'));
  if (soNumero && digitos.length >= 12 && digitos.length <= 13) return mascaraCpfCnpj(digitos.padStart(14, '0'));
  return mascaraCpfCnpj(digitos);
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

const umaLinha = (texto: string) => texto.replace(/\s+/g, ' ').trim();

/** The eleven fields of the client dialog from what a file gave, each made as the dialog makes it. */
export function normalizarCliente(lidos: CamposLidos): CamposCliente {
  const email = (lidos.email ?? '').trim().split(/[\s;,]+/)[0].toLowerCase();
  let rua = umaLinha(lidos.rua ?? '');
  let numero = umaLinha(lidos.numero ?? '');
  // "Rua das Flores, 120" in one column or one address line: the number gets its own field.
  const partes = numero === '' ? /^(.*\S)\s*,\s*(\d+[\w-]*)$/.exec(rua) : null;
  if (partes) [, rua, numero] = partes;
  return {
    ...CLIENTE_VAZIO,
    nome: umaLinha(lidos.nome ?? ''),
    cpf_cnpj: normalizarCpfCnpj(lidos.cpf_cnpj ?? ''),
    telefone: normalizarTelefone(lidos.telefone ?? ''),
    whatsapp: normalizarTelefone(lidos.whatsapp ?? ''),
    email: EMAIL.test(email) ? email : '',
    rua,
    numero,
    bairro: umaLinha(lidos.bairro ?? ''),
    cidade: umaLinha(lidos.cidade ?? ''),
    estado: normalizarUf(lidos.estado ?? ''),
    observacao: (lidos.observacao ?? '').replace(/\r\n?/g, '\n').trim(),
  };
}

/** What tells two clients apart here: the name (case and accents aside) and the phones' digits. */
export interface ChaveCliente {
  nome: string;
  telefone: string;
  whatsapp: string;
}

/** A row that will be written, with where it came from. */
export interface Incluido {
  /** "Linha 5" of a spreadsheet, "Contato 3" of a contacts file. */
  origem: string;
  campos: CamposCliente;
}

export interface Deixado {
  origem: string;
  nome: string;
  motivo: string;
}

export interface Previa {
  incluidos: Incluido[];
  deixados: Deixado[];
}

// One entry per name; the phones of everyone of that name, and where each was first seen.
type Conhecidos = Map<string, Map<string, string | null>>;

const SEM_TELEFONE = '';

function telefonesDe(chave: ChaveCliente): string[] {
  const lista = [soDigitos(chave.telefone), soDigitos(chave.whatsapp)].filter((t) => t !== '');
  return lista.length === 0 ? [SEM_TELEFONE] : lista;
}

// The origin of the first entry with this name and a phone in common (both without phone count
// as the same): null for a client already registered, else the row of the file.
function achar(conhecidos: Conhecidos, chave: ChaveCliente): string | null | undefined {
  const doNome = conhecidos.get(simplificar(chave.nome));
  if (!doNome) return undefined;
  for (const telefone of telefonesDe(chave)) if (doNome.has(telefone)) return doNome.get(telefone);
  return undefined;
}

function guardar(conhecidos: Conhecidos, chave: ChaveCliente, origem: string | null): void {
  const nome = simplificar(chave.nome);
  const doNome = conhecidos.get(nome) ?? new Map<string, string | null>();
  conhecidos.set(nome, doNome);
  for (const telefone of telefonesDe(chave)) if (!doNome.has(telefone)) doNome.set(telefone, origem);
}

function linhasDaPlanilha(planilha: Planilha, correspondencia: Correspondencia) {
  return planilha.linhas.map((linha) => {
    const campos: CamposLidos = {};
    correspondencia.forEach((campo, coluna) => {
      if (campo) campos[campo] = linha.valores[coluna] ?? '';
    });
    return { origem: `Linha ${linha.numero}`, campos, ilegivel: linha.ilegivel };
  });
}

/**
 * Which rows go in and which are left out, and why: no name, the same name and phone as a
 * client already registered, the same as an earlier row of the file, or a row that could not
 * be read. `correspondencia` matters only for spreadsheets.
 */
export function preverImportacao(
  arquivo: ArquivoDeClientes,
  correspondencia: Correspondencia,
  existentes: readonly ChaveCliente[],
): Previa {
  const conhecidos: Conhecidos = new Map();
  for (const cliente of existentes) guardar(conhecidos, cliente, null);
  const linhas =
    arquivo.tipo === 'planilha'
      ? linhasDaPlanilha(arquivo, correspondencia)
      : arquivo.cartoes.map((c) => ({ origem: `Contato ${c.numero}`, campos: c.campos, ilegivel: c.ilegivel }));
  const previa: Previa = { incluidos: [], deixados: [] };
  for (const { origem, campos: lidos, ilegivel } of linhas) {
    if (ilegivel) {
      previa.deixados.push({ origem, nome: '', motivo: `ilegível: ${ilegivel}` });
      continue;
    }
    const campos = normalizarCliente(lidos);
    if (campos.nome === '') {
      previa.deixados.push({ origem, nome: '', motivo: 'sem nome' });
      continue;
    }
    const anterior = achar(conhecidos, campos);
    if (anterior === null) {
      previa.deixados.push({ origem, nome: campos.nome, motivo: 'já cadastrado com o mesmo nome e telefone' });
    } else if (anterior !== undefined) {
      const onde = anterior.startsWith('Linha') ? `à ${anterior.toLowerCase()}` : `ao ${anterior.toLowerCase()}`;
      previa.deixados.push({ origem, nome: campos.nome, motivo: `repetido no arquivo (igual ${onde})` });
    } else {
      guardar(conhecidos, campos, origem);
      previa.incluidos.push({ origem, campos });
    }
  }
  return previa;
}

/** Name and phones of every registered client, to find the file's rows that are already there. */
export function lerChavesDosClientes(): Promise<ChaveCliente[]> {
  return consulta<ChaveCliente>('SELECT nome, telefone, whatsapp FROM clientes');
}

/** Asks for the file; null when the user cancels. */
export function escolherArquivoDeClientes(): Promise<string | null> {
  return escolherArquivo('Importar clientes', [{ nome: 'Planilhas CSV e contatos (vCard)', extensoes: ['csv', 'txt', 'vcf'] }]);
}

/** A file read and the clients already registered, ready for the preview. */
export interface ArquivoAberto {
  nome: string;
  arquivo: ArquivoDeClientes;
  existentes: ChaveCliente[];
}

export async function abrirArquivoDeClientes(caminho: string): Promise<ArquivoAberto> {
  let bytes: Uint8Array;
  try {
    bytes = await nativo.lerArquivo(caminho, TAMANHO_MAXIMO);
  } catch (erro) {
    const texto = textoDoErro(erro);
    // The system's own words need saying what failed; the host's size refusal is a sentence already.
    throw new Error(/\(os error \d+\)$/.test(texto) ? `Não foi possível ler o arquivo: ${texto}` : texto, { cause: erro });
  }
  const arquivo = lerArquivoDeClientes(bytes);
  return { nome: caminho.split(/[\\/]/).pop() ?? caminho, arquivo, existentes: await lerChavesDosClientes() };
}

// Rows per statement. Each statement is one round trip to the host, yet the bridge takes longer
// per row for very long statements: 100 rows (1,100 parameters) measured fastest for 10,000 clients.
const POR_COMANDO = 100;
const COLUNAS: (keyof CamposCliente)[] = [
  'nome',
  'cpf_cnpj',
  'rua',
  'numero',
  'bairro',
  'cidade',
  'estado',
  'telefone',
  'whatsapp',
  'email',
  'observacao',
];

/** Writes all the clients or, when any write fails, none; returns how many were written. */
export async function importarClientes(clientes: readonly CamposCliente[]): Promise<number> {
  try {
    await transacao(async (ex) => {
      for (let inicio = 0; inicio < clientes.length; inicio += POR_COMANDO) {
        const lote = clientes.slice(inicio, inicio + POR_COMANDO);
        const marcas = lote.map((_, i) => `(${COLUNAS.map((__, j) => `$${i * COLUNAS.length + j + 1}`).join(', ')})`);
        await ex.executar(
          `INSERT INTO clientes (${COLUNAS.join(', ')}) VALUES ${marcas.join(', ')}`,
          lote.flatMap((c) => COLUNAS.map((coluna) => c[coluna])),
        );
      }
    });
  } catch (erro) {
    throw new Error(`Nenhum cliente foi importado, porque a gravação falhou: ${textoDoErro(erro)}`, { cause: erro });
  }
  return clientes.length;
}
