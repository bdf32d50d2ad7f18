// @vitest-environment jsdom
// The dashboard left open: it follows the clock without anyone touching it.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { lerEmpresa } from '../../data/banco';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { EMPRESA_VAZIA } from '../../settings/empresaVazia';
import { lerMeses } from '../../sales/graficoMeses';
import { lerParcelasAVencer, lerParcelasVencidas, lerResumoDoMes } from '../../sales/painel';
import { PaginaPainel } from './PaginaPainel';

vi.mock('../../data/banco', () => ({ lerEmpresa: vi.fn(), registrarLog: vi.fn() }));
vi.mock('../../sales/painel', async (original) => {
  const modulo = await original<typeof import('../../sales/painel')>();
  return {
    ...modulo,
    lerResumoDoMes: vi.fn(async () => undefined),
    lerParcelasVencidas: vi.fn(async () => []),
    lerParcelasAVencer: vi.fn(async () => []),
  };
});

vi.mock('../../sales/graficoMeses', async (original) => {
  const modulo = await original<typeof import('../../sales/graficoMeses')>();
  return { ...modulo, lerMeses: vi.fn(async () => []) };
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const leituras = [lerResumoDoMes, lerParcelasVencidas, lerParcelasAVencer, lerMeses];

describe('PaginaPainel', () => {
  it('reads again when the day turns and greets by the hour, while the window stays open', async () => {
    vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'] });
    vi.setSystemTime(new Date(2024, 2, 31, 23, 59, 30));
    vi.mocked(lerEmpresa).mockResolvedValue({ ...EMPRESA_VAZIA, nome: 'Loja' });
    render(
      <ProvedorInterface>
        <PaginaPainel />
      </ProvedorInterface>,
    );
    expect(await screen.findByText('Loja · resumo de março')).toBeTruthy();
    expect(screen.getByText('Boa noite!')).toBeTruthy();
    for (const leitura of leituras) expect(vi.mocked(leitura).mock.calls).toEqual([['2024-03-31']]);

    // Within the same day a redraw reads nothing again.
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    for (const leitura of leituras) expect(leitura).toHaveBeenCalledTimes(1);

    await act(() => vi.advanceTimersByTimeAsync(40_000));
    for (const leitura of leituras) expect(vi.mocked(leitura).mock.calls).toEqual([['2024-03-31'], ['2024-04-01']]);
    expect(await screen.findByText('Loja · resumo de abril')).toBeTruthy();

    vi.setSystemTime(new Date(2024, 3, 1, 11, 59, 30));
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(screen.getByText('Boa tarde!')).toBeTruthy();
    for (const leitura of leituras) expect(leitura).toHaveBeenCalledTimes(2);
  });
});
