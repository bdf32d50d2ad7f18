import { describe, expect, it } from 'vitest';
import {
  AVISO_DATA_ANO_CURTO,
  AVISO_DATA_ANO_FORA,
  AVISO_DATA_FORMATO,
  lerDataDigitada,
  passoNaData,
  textoDaData,
} from './dataDigitada';

describe('lerDataDigitada', () => {
  it.each([
    ['31032026', '2026-03-31'],
    ['31/03/2026', '2026-03-31'],
    ['31/3/2026', '2026-03-31'],
    ['1/3/2026', '2026-03-01'],
    ['01/03/2026', '2026-03-01'],
    ['31-03-2026', '2026-03-31'],
    ['31.03.2026', '2026-03-31'],
    ['31 03 2026', '2026-03-31'],
    ['31 / 03 / 2026', '2026-03-31'],
    ['  31/03/2026  ', '2026-03-31'],
    ['29/02/2024', '2024-02-29'],
    ['29/02/2000', '2000-02-29'],
    ['01/01/1900', '1900-01-01'],
    ['31/12/2100', '2100-12-31'],
    ['', ''],
    ['   ', ''],
  ])('%j is the date %j', (texto, data) => {
    expect(lerDataDigitada(texto)).toEqual({ data });
  });

  it.each([
    ['31/02/2026', 'A data 31/02/2026 não existe.'],
    ['29/02/2026', 'A data 29/02/2026 não existe.'],
    ['29/02/1900', 'A data 29/02/1900 não existe.'],
    ['31/04/2026', 'A data 31/04/2026 não existe.'],
    ['00/03/2026', 'A data 00/03/2026 não existe.'],
    ['10/13/2026', 'A data 10/13/2026 não existe.'],
    ['10/00/2026', 'A data 10/00/2026 não existe.'],
    ['32032026', 'A data 32/03/2026 não existe.'],
    ['31/03/0026', AVISO_DATA_ANO_FORA],
    ['31/12/1899', AVISO_DATA_ANO_FORA],
    ['01/01/2101', AVISO_DATA_ANO_FORA],
    ['31/03/26', AVISO_DATA_ANO_CURTO],
    ['31/03/202', AVISO_DATA_ANO_CURTO],
    ['31/03/2', AVISO_DATA_ANO_CURTO],
    ['31/03/20266', AVISO_DATA_FORMATO],
    ['310326', AVISO_DATA_FORMATO],
    ['3103202', AVISO_DATA_FORMATO],
    ['310320266', AVISO_DATA_FORMATO],
    ['31/03', AVISO_DATA_FORMATO],
    ['31/', AVISO_DATA_FORMATO],
    ['3', AVISO_DATA_FORMATO],
    ['31//03/2026', AVISO_DATA_FORMATO],
    ['123/03/2026', AVISO_DATA_FORMATO],
    ['31/03/2026 10:00', AVISO_DATA_FORMATO],
    ['hoje', AVISO_DATA_FORMATO],
    ['-31/03/2026', AVISO_DATA_FORMATO],
    ['2026-03-31', AVISO_DATA_FORMATO],
    ['31/03/２０２６', AVISO_DATA_FORMATO],
  ])('%j is refused: %s', (texto, aviso) => {
    expect(lerDataDigitada(texto)).toEqual({ aviso });
  });

  // On the way to a whole date, no prefix is a date of its own, so a filter
  // that follows the field never applies half of one.
  it.each(['31032026', '31/03/2026', '1/3/2026', '31-3-2026'])('no prefix of %j but the whole is a date', (texto) => {
    const lidas = [...texto].map((_, k) => lerDataDigitada(texto.slice(0, k + 1)).data);
    expect(lidas.slice(0, -1).every((data) => data === undefined)).toBe(true);
    expect(lidas.at(-1)).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });
});

describe('textoDaData', () => {
  it.each([
    ['2026-03-31', '31/03/2026'],
    ['1900-01-01', '01/01/1900'],
    ['', ''],
  ])('%j is shown as %j', (data, texto) => {
    expect(textoDaData(data)).toBe(texto);
  });
});

describe('passoNaData', () => {
  const HOJE = '2026-03-15';
  it.each([
    // text, caret, direction, new text, selected part
    ['31/03/2026', 0, 1, '01/04/2026', [0, 2]],
    ['31/03/2026', 2, -1, '30/03/2026', [0, 2]],
    ['31/03/2026', 3, 1, '30/04/2026', [3, 5]],
    ['31/03/2026', 5, -1, '28/02/2026', [3, 5]],
    ['31/03/2026', 6, 1, '31/03/2027', [6, 10]],
    ['31/03/2026', 10, -1, '31/03/2025', [6, 10]],
    ['29/02/2024', 8, 1, '28/02/2025', [6, 10]],
    ['31/12/2026', 0, 1, '01/01/2027', [0, 2]],
    ['01/01/2026', 1, -1, '31/12/2025', [0, 2]],
    ['31/3/2026', 4, 1, '30/04/2026', [3, 5]],
    ['31/3/2026', 5, 1, '31/03/2027', [6, 10]],
    ['31032026', 1, 1, '01/04/2026', [0, 2]],
    ['31032026', 3, 1, '30/04/2026', [3, 5]],
    ['31032026', 6, 1, '31/03/2027', [6, 10]],
    ['', 0, 1, '15/03/2026', [0, 2]],
    ['', 0, -1, '15/03/2026', [0, 2]],
  ] as const)('%j with the caret at %i, %i: %j', (texto, cursor, sentido, novo, parte) => {
    const passo = passoNaData(texto, cursor, sentido, HOJE);
    expect(passo && { texto: passo.texto, data: passo.data, parte: [passo.inicio, passo.fim] }).toEqual({
      texto: novo,
      data: `${novo.slice(6)}-${novo.slice(3, 5)}-${novo.slice(0, 2)}`,
      parte,
    });
  });

  it.each([
    ['31/02/2026', 0, 1],
    ['31/03/26', 0, 1],
    ['abc', 0, -1],
    ['31/12/2100', 0, 1],
    ['15/06/2100', 8, 1],
    ['01/01/1900', 0, -1],
  ] as const)('%j with the caret at %i does not move %i', (texto, cursor, sentido) => {
    expect(passoNaData(texto, cursor, sentido, HOJE)).toBeNull();
  });
});
