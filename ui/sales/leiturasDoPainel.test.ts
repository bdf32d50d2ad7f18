import { beforeEach, describe, expect, it, vi } from 'vitest';
import { lerEmpresa } from '../data/banco';
import { lerMeses } from './graficoMeses';
import { anteciparPainel, leiturasDoPainel } from './leiturasDoPainel';
import { lerParcelasAVencer, lerParcelasVencidas, lerResumoDoMes } from './painel';

vi.mock('../data/banco', () => ({ lerEmpresa: vi.fn() }));
vi.mock('./painel', () => ({ lerResumoDoMes: vi.fn(), lerParcelasVencidas: vi.fn(), lerParcelasAVencer: vi.fn() }));
vi.mock('./graficoMeses', () => ({ lerMeses: vi.fn() }));

const leitores = [lerResumoDoMes, lerParcelasVencidas, lerParcelasAVencer, lerMeses];

beforeEach(() => {
  vi.mocked(lerEmpresa).mockReset().mockResolvedValue(undefined);
  for (const leitor of leitores) vi.mocked(leitor).mockReset().mockResolvedValue([] as never);
});

describe('dashboard reads started ahead', () => {
  it('are taken once on their day: a later visit reads anew', async () => {
    anteciparPainel('2024-03-31');
    for (const leitor of leitores) expect(vi.mocked(leitor).mock.calls).toEqual([['2024-03-31']]);
    await leiturasDoPainel('2024-03-31').resumo;
    for (const leitor of leitores) expect(leitor).toHaveBeenCalledTimes(1);
    expect(lerEmpresa).toHaveBeenCalledTimes(1);

    leiturasDoPainel('2024-03-31');
    for (const leitor of leitores) expect(leitor).toHaveBeenCalledTimes(2);
  });

  it('started for another day are left aside', () => {
    anteciparPainel('2024-03-31');
    leiturasDoPainel('2024-04-01');
    for (const leitor of leitores) expect(vi.mocked(leitor).mock.calls).toEqual([['2024-03-31'], ['2024-04-01']]);
  });

  it('keep a failure for the dashboard, never unhandled before it takes them', async () => {
    const naoTratadas: unknown[] = [];
    const anotar = (motivo: unknown) => naoTratadas.push(motivo);
    process.on('unhandledRejection', anotar);
    try {
      vi.mocked(lerResumoDoMes).mockRejectedValueOnce(new Error('disco cheio'));
      anteciparPainel('2024-03-31');
      await new Promise((pronto) => setTimeout(pronto, 20));
      expect(naoTratadas).toEqual([]);
      await expect(leiturasDoPainel('2024-03-31').resumo).rejects.toThrow('disco cheio');
    } finally {
      process.off('unhandledRejection', anotar);
    }
  });
});
