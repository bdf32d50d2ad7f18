import { createStaticPix, hasError } from 'pix-utils';
import { arredondar, soDigitos } from '../data/formatos';

export type TipoChavePix = 'cpf_cnpj' | 'telefone' | 'email' | 'aleatoria';

export const TIPOS_CHAVE_PIX: readonly { valor: TipoChavePix; rotulo: string }[] = [
  { valor: 'cpf_cnpj', rotulo: 'CPF/CNPJ' },
  { valor: 'telefone', rotulo: 'Telefone' },
  { valor: 'email', rotulo: 'E-mail' },
  { valor: 'aleatoria', rotulo: 'Chave aleatória' },
];

/** The receiver as the shop set it; an empty key means Pix is off. */
export interface ConfigPix {
  tipo: TipoChavePix;
  chave: string;
  nome: string;
  cidade: string;
}

export const PIX_DESLIGADO: ConfigPix = { tipo: 'cpf_cnpj', chave: '', nome: '', cidade: '' };

/** Longest receiver name and city the code carries. */
export const LIMITE_NOME_PIX = 25;
export const LIMITE_CIDADE_PIX = 15;
const LIMITE_EMAIL = 77;

/** Accents stripped, spaces squeezed: what the code's restricted alphabet can carry. */
export function semAcentos(texto: string): string {
  return texto
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

/** A company's name or city made fit for the code: accents stripped and cut to the limit. */
export function ajustarParaPix(texto: string, limite: number): string {
  return semAcentos(texto).slice(0, limite).trim();
}

function digitoVerificador(digitos: string, pesos: number[]): number {
  const soma = pesos.reduce((total, peso, k) => total + peso * Number(digitos[k]), 0);
  const resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

function cpfValido(d: string): boolean {
  if (d.length !== 11 || /^(\d)\1+$/.test(d)) return false;
  const primeiro = digitoVerificador(d, [10, 9, 8, 7, 6, 5, 4, 3, 2]);
  const segundo = digitoVerificador(d, [11, 10, 9, 8, 7, 6, 5, 4, 3, 2]);
  return primeiro === Number(d[9]) && segundo === Number(d[10]);
}

function cnpjValido(d: string): boolean {
  if (d.length !== 14 || /^(\d)\1+$/.test(d)) return false;
  const primeiro = digitoVerificador(d, [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]);
  const segundo = digitoVerificador(d, [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]);
  return primeiro === Number(d[12]) && segundo === Number(d[13]);
}

/**
 * The key as the Pix directory writes it (digits only for CPF/CNPJ, "+55…" for a phone, lower
 * case for e-mail and random keys), or null when it is not a valid key of its type.
 */
export function chaveNormalizada(tipo: TipoChavePix, texto: string): string | null {
  const bruto = texto.trim();
  switch (tipo) {
    case 'cpf_cnpj': {
      if (!/^[\d.\-/\s]+$/.test(bruto)) return null;
      const d = soDigitos(bruto);
      return cpfValido(d) || cnpjValido(d) ? d : null;
    }
    case 'telefone': {
      if (!/^\+?[\d()\-\s]+$/.test(bruto)) return null;
      let d = soDigitos(bruto);
      if (d.length === 10 || d.length === 11) d = `55${d}`;
      // Country 55, a two-digit area code not starting with 0, then 8 or 9 digits (a mobile's 9 starts with 9).
      return /^55[1-9][1-9](9\d{8}|[2-8]\d{7})$/.test(d) ? `+${d}` : null;
    }
    case 'email': {
      const e = bruto.toLowerCase();
      return e.length <= LIMITE_EMAIL && /^[a-z0-9._%+-]+@[a-z0-9-]+(\.[a-z0-9-]+)+$/.test(e) ? e : null;
    }
    case 'aleatoria': {
      const e = bruto.toLowerCase();
      return /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/.test(e) ? e : null;
    }
  }
}

// The code's text fields take a restricted alphabet: printable ASCII once accents are gone.
function cabeNoCodigo(texto: string, limite: number): boolean {
  const limpo = semAcentos(texto);
  return limpo !== '' && limpo.length <= limite && /^[\x20-\x7e]+$/.test(limpo);
}

/**
 * The notice for the first field the code cannot carry, or null when the settings are good.
 * An empty key is good: it turns Pix off, whatever the other fields hold.
 */
export function validarPix(config: ConfigPix): string | null {
  if (config.chave.trim() === '') return null;
  if (chaveNormalizada(config.tipo, config.chave) === null) {
    const rotulo = TIPOS_CHAVE_PIX.find((t) => t.valor === config.tipo)?.rotulo ?? '';
    return `Chave Pix inválida: confira o ${rotulo} informado.`;
  }
  if (!cabeNoCodigo(config.nome, LIMITE_NOME_PIX)) {
    return `Nome do recebedor inválido: use até ${LIMITE_NOME_PIX} letras, números ou espaços, sem símbolos especiais.`;
  }
  if (!cabeNoCodigo(config.cidade, LIMITE_CIDADE_PIX)) {
    return `Cidade do recebedor inválida: use até ${LIMITE_CIDADE_PIX} letras, números ou espaços, sem símbolos especiais.`;
  }
  return null;
}

export function pixLigado(config: ConfigPix): boolean {
  return config.chave.trim() !== '' && validarPix(config) === null;
}

/** Letters and digits only, as banks show the transaction id on the statement. */
const IDENTIFICADOR = /^[A-Za-z0-9]{1,25}$/;

/**
 * The static Pix code ("copia e cola") for an amount, or null when Pix is off, its settings do
 * not hold, there is nothing to pay, or the transaction id is not one a bank takes. Without an
 * id the payer's bank files the payment under none.
 */
export function codigoPix(config: ConfigPix, valor: number, identificador?: string): string | null {
  const quantia = arredondar(valor);
  if (!(quantia > 0) || !pixLigado(config)) return null;
  if (identificador !== undefined && !IDENTIFICADOR.test(identificador)) return null;
  const chave = chaveNormalizada(config.tipo, config.chave);
  if (chave === null) return null;
  const pix = createStaticPix({
    merchantName: semAcentos(config.nome),
    merchantCity: semAcentos(config.cidade),
    pixKey: chave,
    transactionAmount: quantia,
    // An id given as undefined would replace the library's "***", which means "none".
    ...(identificador === undefined ? {} : { txid: identificador }),
  });
  return hasError(pix) ? null : pix.toBRCode();
}
