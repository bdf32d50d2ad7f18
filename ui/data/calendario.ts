// The month grid of a date picker: weeks from Sunday, as Brazilian calendars print them.

import { comporData, diasNoMes, MESES } from './formatos';

export const DIAS_DA_SEMANA = [
  { curto: 'D', nome: 'domingo' },
  { curto: 'S', nome: 'segunda-feira' },
  { curto: 'T', nome: 'terça-feira' },
  { curto: 'Q', nome: 'quarta-feira' },
  { curto: 'Q', nome: 'quinta-feira' },
  { curto: 'S', nome: 'sexta-feira' },
  { curto: 'S', nome: 'sábado' },
] as const;

/** The weeks shown for the month of `data` (any YYYY-MM-DD in it): each day's date, or "" for the blanks around the month. */
export function semanasDoMes(data: string): string[][] {
  const ano = Number(data.slice(0, 4));
  const mes = Number(data.slice(5, 7));
  // On the UTC calendar, where no daylight-saving change can move a day.
  const primeiro = new Date(0);
  primeiro.setUTCFullYear(ano, mes - 1, 1);
  const dias = [
    ...Array<string>(primeiro.getUTCDay()).fill(''),
    ...Array.from({ length: diasNoMes(ano, mes) }, (_, k) => comporData(ano, mes, k + 1)),
  ];
  const semanas: string[][] = [];
  for (let k = 0; k < dias.length; k += 7) {
    const semana = dias.slice(k, k + 7);
    semanas.push([...semana, ...Array<string>(7 - semana.length).fill('')]);
  }
  return semanas;
}

/** "Março de 2026". */
export function nomeDoMes(data: string): string {
  return `${MESES[Number(data.slice(5, 7)) - 1]} de ${data.slice(0, 4)}`;
}

/** "31 de março de 2026, terça-feira": a day as a screen reader should say it. */
export function nomeDoDia(data: string): string {
  const dia = new Date(0);
  dia.setUTCFullYear(Number(data.slice(0, 4)), Number(data.slice(5, 7)) - 1, Number(data.slice(8, 10)));
  const semana = DIAS_DA_SEMANA[dia.getUTCDay()].nome;
  return `${Number(data.slice(8, 10))} de ${nomeDoMes(data).toLowerCase()}, ${semana}`;
}
