import { beforeEach, expect, it, vi } from 'vitest';
import { lerConfig, lerEmpresa } from '../data/banco';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { anteciparPainel } from '../sales/leiturasDoPainel';
import { avaliarFase } from './fase';

vi.mock('../data/banco', () => ({ lerEmpresa: vi.fn(), lerConfig: vi.fn() }));
vi.mock('../sales/leiturasDoPainel', () => ({ anteciparPainel: vi.fn() }));

beforeEach(() => {
  vi.mocked(anteciparPainel).mockReset();
  vi.mocked(lerEmpresa).mockResolvedValue({ ...EMPRESA_VAZIA, nome: 'Loja' });
});

// Only when the dashboard is the next screen are its reads started, on today's date.
it.each([
  ['no password', {}, false, 'liberado', 1],
  ['a password, asked', { senha_hash: 'x' }, false, 'senha', 0],
  ['a password, just given', { senha_hash: 'x' }, true, 'liberado', 1],
] as const)('%s: %s', async (_caso, config, pularSenha, fase, antecipacoes) => {
  vi.mocked(lerConfig).mockResolvedValue({ ...config });
  expect((await avaliarFase(pularSenha)).fase).toBe(fase);
  expect(anteciparPainel).toHaveBeenCalledTimes(antecipacoes);
});

it('no company yet: the first-use screen, and no reads started', async () => {
  vi.mocked(lerEmpresa).mockResolvedValue(undefined);
  vi.mocked(lerConfig).mockResolvedValue({});
  expect((await avaliarFase(false)).fase).toBe('primeiro');
  expect(anteciparPainel).not.toHaveBeenCalled();
});
