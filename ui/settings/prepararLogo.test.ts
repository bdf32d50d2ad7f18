import { describe, expect, it } from 'vitest';
import { medidaLogo } from './prepararLogo';

describe('medidaLogo', () => {
  it.each([
    [1200, 300, 400, 100],
    [300, 200, 300, 200],
    [401, 401, 400, 400],
    [300, 1200, 100, 400],
    [1000, 333, 400, 133],
    [2000, 2, 400, 1],
  ])('%i × %i becomes %i × %i', (largura, altura, esperadaLargura, esperadaAltura) => {
    expect(medidaLogo(largura, altura)).toEqual({ largura: esperadaLargura, altura: esperadaAltura });
  });
});
