import { describe, expect, it } from 'vitest';
import { nomeDoDia, nomeDoMes, semanasDoMes } from './calendario';

describe('semanasDoMes', () => {
  it('lays March 2026 out from Sunday the 1st, in five weeks with blanks after the 31st', () => {
    const semanas = semanasDoMes('2026-03-17');
    expect(semanas.map((semana) => semana.map((dia) => (dia ? Number(dia.slice(8)) : 0)))).toEqual([
      [1, 2, 3, 4, 5, 6, 7],
      [8, 9, 10, 11, 12, 13, 14],
      [15, 16, 17, 18, 19, 20, 21],
      [22, 23, 24, 25, 26, 27, 28],
      [29, 30, 31, 0, 0, 0, 0],
    ]);
    expect(semanas[0][0]).toBe('2026-03-01');
  });

  it.each([
    // month, blanks before the 1st, weeks
    ['2026-02-01', 0, 4],
    ['2024-02-10', 4, 5],
    ['2025-11-30', 6, 6],
    ['1900-01-01', 1, 5],
    ['2100-12-31', 3, 5],
  ])('%s starts after %i blanks and fills %i weeks', (data, vazios, quantas) => {
    const semanas = semanasDoMes(data);
    expect(semanas[0].indexOf(`${data.slice(0, 7)}-01`)).toBe(vazios);
    expect(semanas).toHaveLength(quantas);
    expect(semanas.every((semana) => semana.length === 7)).toBe(true);
  });
});

describe('names', () => {
  it('names the month and the day in Portuguese', () => {
    expect(nomeDoMes('2026-03-31')).toBe('Março de 2026');
    expect(nomeDoDia('2026-03-31')).toBe('31 de março de 2026, terça-feira');
    expect(nomeDoDia('2026-03-01')).toBe('1 de março de 2026, domingo');
  });
});
