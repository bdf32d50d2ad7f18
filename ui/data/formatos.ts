// Conversions between what the database stores (plain numbers, YYYY-MM-DD)
// and what people read and type (reais, dd/mm/yyyy, masked documents).
// Pure functions: they never touch the database or the host.

export const MESES = [
  'Janeiro',
  'Fevereiro',
  'Março',
  'Abril',
  'Maio',
  'Junho',
  'Julho',
  'Agosto',
  'Setembro',
  'Outubro',
  'Novembro',
  'Dezembro',
] as const;

interface Decimal {
  inteiro: string;
  fracao: string;
}

// Rounds |valor| half away from zero on its shortest decimal form (what
// String() prints), not on the binary value: 1.005 is written "1.005" and so
// rounds to 1.01, as people expect from the digits they see.
function decimalArredondado(valor: number, casas: number): Decimal {
  const forma = /^(\d+)(?:\.(\d+))?(?:e([+-]\d+))?$/.exec(Math.abs(valor).toString());
  if (!forma) return { inteiro: '0', fracao: '0'.repeat(casas) };
  let digitos = forma[1] + (forma[2] ?? '');
  let ponto = forma[1].length + Number(forma[3] ?? 0);
  if (ponto < 0) {
    digitos = '0'.repeat(-ponto) + digitos;
    ponto = 0;
  }
  if (ponto > digitos.length) digitos += '0'.repeat(ponto - digitos.length);
  const inteiro = digitos.slice(0, ponto) || '0';
  const fracao = digitos.slice(ponto);
  if (fracao.length <= casas) return { inteiro, fracao: fracao.padEnd(casas, '0') };

  const mantidos = inteiro + fracao.slice(0, casas);
  const sobe = fracao.charCodeAt(casas) >= '5'.charCodeAt(0);
  const resultado = sobe ? (BigInt(mantidos) + 1n).toString().padStart(mantidos.length, '0') : mantidos;
  const corte = resultado.length - casas;
  return { inteiro: resultado.slice(0, corte).replace(/^0+(?=\d)/, ''), fracao: resultado.slice(corte) };
}

function agrupar(inteiro: string): string {
  return inteiro.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
}

function valorOuZero(valor: number | null | undefined): number {
  return typeof valor === 'number' && Number.isFinite(valor) ? valor : 0;
}

function duasCasas(valor: number): string {
  const { inteiro, fracao } = decimalArredondado(valor, 2);
  return `${agrupar(inteiro)},${fracao}`;
}

// The sign comes from the number, not from the rounded digits, so a tiny
// negative amount still reads "-R$ 0,00".
export function formatarMoeda(valor?: number | null): string {
  const v = valorOuZero(valor);
  return `${v < 0 ? '-' : ''}R$\u00a0${duasCasas(v)}`;
}

export function formatarNumero(valor?: number | null): string {
  const v = valorOuZero(valor);
  return `${v < 0 ? '-' : ''}${duasCasas(v)}`;
}

/** Two decimals after a comma and no group separators, as spreadsheets read a number. */
export function formatarNumeroPlanilha(valor?: number | null): string {
  const v = valorOuZero(valor);
  const { inteiro, fracao } = decimalArredondado(v, 2);
  return `${v < 0 ? '-' : ''}${inteiro},${fracao}`;
}

export function formatarQuantidade(valor: number): string {
  const v = valorOuZero(valor);
  const sinal = v < 0 ? '-' : '';
  if (Number.isInteger(v)) return sinal + decimalArredondado(v, 0).inteiro;
  const { inteiro, fracao } = decimalArredondado(v, 3);
  const decimais = fracao.replace(/0+$/, '');
  return `${sinal}${agrupar(inteiro)}${decimais ? `,${decimais}` : ''}`;
}

export function lerNumero(texto: string | number): number {
  if (typeof texto === 'number') return texto;
  let t = texto.trim();
  if (t === '') return 0;
  if (t.includes(',')) t = t.replace(/\./g, '').replace(',', '.');
  t = t.replace(/[^\d.-]/g, '');
  if (t === '' || !/^-?(?:\d+\.?\d*|\.\d+)$/.test(t)) return 0;
  const n = Number(t);
  return Number.isFinite(n) ? n : 0;
}

/** What a money field asks for when its text is not an amount. */
export const AVISO_VALOR_INVALIDO = 'Informe um valor em reais e centavos, como 1.234,56.';

// A sum in reais and centavos as people type it: groups of three digits only
// before a decimal comma, at most two decimals, "." as the decimal point only
// when there is no comma (as lerNumero reads it), and no more digits than a
// double holds to the cent. Anything else would be read as some other number,
// or rounded, without the user knowing.
const VALOR_EM_REAIS = /^(?:R\$\s*)?-?(?:(?:\d+|\d{1,3}(?:\.\d{3})+)?,\d{0,2}|\d+(?:\.\d{0,2})?)$/;
const MAX_DIGITOS = 15;

/** Whether a typed text is an amount that lerNumero reads whole: empty, or reais with at most two decimals. */
export function valorEmReaisValido(texto: string): boolean {
  const t = texto.trim();
  const digitos = t.replace(/\D/g, '').length;
  return t === '' || (digitos > 0 && digitos <= MAX_DIGITOS && VALOR_EM_REAIS.test(t));
}

// The machine epsilon lifts values whose binary form lies just below a half
// cent (1.005 is stored as 1.00499999…) so they round as they are written;
// Math.round sends exact halves toward plus infinity.
export function arredondar(valor: number): number {
  return Math.round((valor + Number.EPSILON) * 100) / 100;
}

function doisDigitos(n: number): string {
  return String(n).padStart(2, '0');
}

export function comporData(ano: number, mes: number, dia: number): string {
  return `${String(ano).padStart(4, '0')}-${doisDigitos(mes)}-${doisDigitos(dia)}`;
}

export function hoje(): string {
  const agora = new Date();
  return comporData(agora.getFullYear(), agora.getMonth() + 1, agora.getDate());
}

export function formatarData(data?: string | null): string {
  if (!data) return '—';
  const [ano, mes, dia] = data.slice(0, 10).split('-');
  return `${dia ?? ''}/${mes ?? ''}/${ano}`;
}

/** An instant (milliseconds since 1970) as the local "dd/mm/aaaa hh:mm". */
export function formatarDataHora(instante: number): string {
  const d = new Date(instante);
  const dia = comporData(d.getFullYear(), d.getMonth() + 1, d.getDate());
  return `${formatarData(dia)} ${doisDigitos(d.getHours())}:${doisDigitos(d.getMinutes())}`;
}

const DECIMAL_CURTO = new Intl.NumberFormat('pt-BR', { maximumFractionDigits: 1 });

/** A file's size as people read it: "512 bytes", "220 KB", "1,4 MB". */
export function formatarTamanho(bytes: number): string {
  if (bytes < 1024) return `${bytes} ${bytes === 1 ? 'byte' : 'bytes'}`;
  if (bytes < 1024 * 1024) return `${DECIMAL_CURTO.format(bytes / 1024)} KB`;
  if (bytes < 1024 ** 3) return `${DECIMAL_CURTO.format(bytes / 1024 ** 2)} MB`;
  return `${DECIMAL_CURTO.format(bytes / 1024 ** 3)} GB`;
}

function partesDaData(data: string): [number, number, number] {
  const [ano, mes, dia] = data.slice(0, 10).split('-').map(Number);
  return [ano, mes, dia];
}

function bissexto(ano: number): boolean {
  return (ano % 4 === 0 && ano % 100 !== 0) || ano % 400 === 0;
}

export function diasNoMes(ano: number, mes: number): number {
  if (mes === 2) return bissexto(ano) ? 29 : 28;
  return [4, 6, 9, 11].includes(mes) ? 30 : 31;
}

export function somarMeses(data: string, meses: number): string {
  const [ano, mes, dia] = partesDaData(data);
  const indice = ano * 12 + (mes - 1) + meses;
  const novoAno = Math.floor(indice / 12);
  const novoMes = indice - novoAno * 12 + 1;
  return comporData(novoAno, novoMes, Math.min(dia, diasNoMes(novoAno, novoMes)));
}

// Counted on the UTC calendar so a daylight-saving change can never move the
// result by a day; setUTCFullYear keeps years below 100 as they are.
export function somarDias(data: string, dias: number): string {
  const [ano, mes, dia] = partesDaData(data);
  const d = new Date(0);
  d.setUTCFullYear(ano, mes - 1, dia + dias);
  return comporData(d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate());
}

function diaUtc(data: string): number {
  const [ano, mes, dia] = partesDaData(data);
  return new Date(0).setUTCFullYear(ano, mes - 1, dia);
}

/** Whole days from one date to a later one; negative when `ate` comes first. */
export function diasEntre(de: string, ate: string): number {
  return Math.round((diaUtc(ate) - diaUtc(de)) / 86_400_000);
}

export interface Endereco {
  rua?: string;
  numero?: string;
  bairro?: string;
  cidade?: string;
  estado?: string;
  cep?: string;
}

function juntar(partes: (string | undefined)[], separador: string): string {
  return partes.filter((p): p is string => !!p).join(separador);
}

export function enderecoEmLinha(registro: Endereco): string {
  return juntar(
    [
      juntar([registro.rua, registro.numero], ', '),
      registro.bairro,
      juntar([registro.cidade, registro.estado], '/'),
      registro.cep ? `CEP ${registro.cep}` : '',
    ],
    ' · ',
  );
}

export function soDigitos(texto: string): string {
  return texto.replace(/\D/g, '');
}

export function telefoneWhatsApp(texto: string): string {
  const d = soDigitos(texto);
  return d.length === 10 || d.length === 11 ? `55${d}` : d;
}

export function mascaraTelefone(texto: string): string {
  const d = soDigitos(texto).slice(0, 11);
  if (d.length <= 2) return d;
  const ddd = `(${d.slice(0, 2)}) `;
  if (d.length <= 6) return ddd + d.slice(2);
  if (d.length <= 10) return `${ddd}${d.slice(2, 6)}-${d.slice(6)}`;
  return `${ddd}${d.slice(2, 7)}-${d.slice(7)}`;
}

export function mascaraCpfCnpj(texto: string): string {
  const d = soDigitos(texto).slice(0, 14);
  if (d.length > 11) {
    const fim = d.length > 12 ? `-${d.slice(12)}` : '';
    return `${d.slice(0, 2)}.${d.slice(2, 5)}.${d.slice(5, 8)}/${d.slice(8, 12)}${fim}`;
  }
  let cpf = d.slice(0, 3);
  if (d.length > 3) cpf += `.${d.slice(3, 6)}`;
  if (d.length > 6) cpf += `.${d.slice(6, 9)}`;
  if (d.length > 9) cpf += `-${d.slice(9)}`;
  return cpf;
}

export function mascaraCep(texto: string): string {
  const d = soDigitos(texto).slice(0, 8);
  return d.length > 5 ? `${d.slice(0, 5)}-${d.slice(5)}` : d;
}
