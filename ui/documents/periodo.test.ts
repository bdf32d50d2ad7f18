import { afterEach, describe, expect, it, vi } from 'vitest';
import { intervaloDoPeriodo } from './periodo';

afterEach(() => {
  vi.useRealTimers();
});

/** Local noon, so no time zone can move the day. */
function emDia(data: string) {
  const [ano, mes, dia] = data.split('-').map(Number);
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(ano, mes - 1, dia, 12));
}

describe('intervaloDoPeriodo', () => {
  it.each([
    ['2025-01-15', 'hoje', '2025-01-15', '2025-01-15'],
    ['2025-01-15', '7dias', '2025-01-09', '2025-01-15'],
    ['2025-01-15', 'mes', '2025-01-01', '2025-01-31'],
    ['2025-01-15', 'mes_anterior', '2024-12-01', '2024-12-31'],
    ['2025-01-15', 'ano', '2025-01-01', '2025-12-31'],
    ['2025-01-15', 'tudo', '0000-01-01', '9999-12-31'],
    ['2024-03-10', 'hoje', '2024-03-10', '2024-03-10'],
    ['2024-03-10', '7dias', '2024-03-04', '2024-03-10'],
    ['2024-03-10', 'mes', '2024-03-01', '2024-03-31'],
    ['2024-03-10', 'mes_anterior', '2024-02-01', '2024-02-29'],
    ['2024-03-10', 'ano', '2024-01-01', '2024-12-31'],
    ['2024-03-10', 'tudo', '0000-01-01', '9999-12-31'],
    // Seven days back across a short February, and months whose length differs from today's.
    ['2023-03-03', '7dias', '2023-02-25', '2023-03-03'],
    ['2024-02-29', 'mes', '2024-02-01', '2024-02-29'],
    ['2023-03-31', 'mes_anterior', '2023-02-01', '2023-02-28'],
    ['2024-12-31', 'mes_anterior', '2024-11-01', '2024-11-30'],
    ['2024-12-31', 'mes', '2024-12-01', '2024-12-31'],
  ])('on %s, %s is %s to %s', (dia, chave, inicio, fim) => {
    emDia(dia);
    expect(intervaloDoPeriodo(chave)).toEqual({ inicio, fim });
  });

  it.each(['personalizado', '', 'semana', 'MES'])('%j has no dates of its own', (chave) => {
    emDia('2025-01-15');
    expect(intervaloDoPeriodo(chave)).toBeUndefined();
  });
});
