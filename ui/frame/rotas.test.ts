import { describe, expect, it } from 'vitest';
import { ROTAS } from './rotas';

describe('screens by route', () => {
  it('carries the dashboard with the page and reads every other screen on its first visit', () => {
    const preguicosas = Object.entries(ROTAS)
      .filter(([, tela]) => (tela as { $$typeof?: symbol }).$$typeof === Symbol.for('react.lazy'))
      .map(([pagina]) => pagina);
    expect(preguicosas.sort()).toEqual(Object.keys(ROTAS).filter((p) => p !== 'painel').sort());
  });
});
