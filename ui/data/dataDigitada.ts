// A date as people type it into a date field, read into the stored
// YYYY-MM-DD, and the steps the arrow keys take through its parts.

import { comporData, diasNoMes, formatarData, hoje, somarDias, somarMeses } from './formatos';

export const ANO_MINIMO = 1900;
export const ANO_MAXIMO = 2100;

export const AVISO_DATA_FORMATO = 'Digite a data como dd/mm/aaaa, por exemplo 31/03/2026.';
export const AVISO_DATA_ANO_CURTO = 'Digite o ano com quatro dígitos, por exemplo 31/03/2026.';
export const AVISO_DATA_ANO_FORA = `O ano deve estar entre ${ANO_MINIMO} e ${ANO_MAXIMO}.`;

function avisoDataInexistente(dia: number, mes: number, ano: number): string {
  return `A data ${formatarData(comporData(ano, mes, dia))} não existe.`;
}

/** What a typed text means: a date (empty when nothing was typed), or the sentence that says why it is none. */
export type LeituraData = { data: string; aviso?: undefined } | { data?: undefined; aviso: string };

// Day, month and year apart with "/", "-", "." or blanks, or glued as eight
// digits (ddmmaaaa). The year needs its four digits: a two-digit year read as
// 20xx would make every half-typed year ("31/03/20" on the way to 2026) a date
// of its own, applied by the filters and kept by a save without anyone
// noticing. For the same reason the year never comes first: "2026-03-3" on the
// way to the 31st would already be a date.
const SEPARADOS = /^(\d{1,2})\s*[/.\-\s]\s*(\d{1,2})\s*[/.\-\s]\s*(\d+)$/;
const JUNTOS = /^(\d{2})(\d{2})(\d{4})$/;

function partes(texto: string): [number, number, string] | null {
  const achado = JUNTOS.exec(texto) ?? SEPARADOS.exec(texto);
  return achado ? [Number(achado[1]), Number(achado[2]), achado[3]] : null;
}

export function lerDataDigitada(texto: string): LeituraData {
  const t = texto.trim();
  if (t === '') return { data: '' };
  const lidas = partes(t);
  if (!lidas) return { aviso: AVISO_DATA_FORMATO };
  const [dia, mes, digitosDoAno] = lidas;
  if (digitosDoAno.length !== 4) return { aviso: digitosDoAno.length < 4 ? AVISO_DATA_ANO_CURTO : AVISO_DATA_FORMATO };
  const ano = Number(digitosDoAno);
  if (ano < ANO_MINIMO || ano > ANO_MAXIMO) return { aviso: AVISO_DATA_ANO_FORA };
  if (mes < 1 || mes > 12 || dia < 1 || dia > diasNoMes(ano, mes)) return { aviso: avisoDataInexistente(dia, mes, ano) };
  return { data: comporData(ano, mes, dia) };
}

/** The text a date field shows for a stored date: dd/mm/aaaa, or nothing. */
export function textoDaData(data: string): string {
  return data ? formatarData(data) : '';
}

export interface Passo {
  /** The new text, always dd/mm/aaaa. */
  texto: string;
  data: string;
  /** The part that moved, to be selected so the next arrow or digits act on it again. */
  inicio: number;
  fim: number;
}

const PARTES_DA_DATA: readonly [number, number][] = [
  [0, 2],
  [3, 5],
  [6, 10],
];

// Which part the caret is in: counted by separators when the text has them,
// by the ddmmaaaa positions when it is eight digits glued together.
function parteNoCursor(texto: string, cursor: number): number {
  const antes = texto.slice(0, cursor).trimStart();
  const separadores = antes.match(/\d\s*[/.\-\s]\s*(?=\d|$)/g)?.length ?? 0;
  if (/\D/.test(texto.trim())) return Math.min(separadores, 2);
  return antes.length <= 2 ? 0 : antes.length <= 4 ? 1 : 2;
}

/**
 * One step of an arrow key: the day, month or year under the caret moves by
 * `sentido` (1 or -1), carrying into the larger parts as the calendar does. An
 * empty field starts from today; a text that is not a date, or a step that
 * would leave the years a date may have, gives null.
 */
export function passoNaData(texto: string, cursor: number, sentido: 1 | -1, dia = hoje()): Passo | null {
  const leitura = lerDataDigitada(texto);
  if (leitura.data === undefined) return null;
  const vazio = leitura.data === '';
  const parte = vazio ? 0 : parteNoCursor(texto, cursor);
  let data = vazio ? dia : leitura.data;
  if (!vazio) data = parte === 0 ? somarDias(data, sentido) : somarMeses(data, parte === 1 ? sentido : 12 * sentido);
  const ano = Number(data.slice(0, 4));
  if (ano < ANO_MINIMO || ano > ANO_MAXIMO) return null;
  const [inicio, fim] = PARTES_DA_DATA[parte];
  return { texto: formatarData(data), data, inicio, fim };
}
