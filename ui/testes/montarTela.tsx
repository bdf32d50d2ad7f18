import type { ComponentType } from 'react';
import { vi } from 'vitest';
import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProvedorInterface } from '../frame/ProvedorInterface';
import type { Rota } from '../frame/rota';
import type { PropsTela } from '../frame/rotas';
import { ContextoNavegacao, type Navegar } from '../frame/servicos';

/** A screen of the route table drawn as the frame draws it; where it navigates is recorded. */
export function montarTela(Tela: ComponentType<PropsTela>, rota: Rota) {
  const navegar = vi.fn<Navegar>();
  render(
    <ProvedorInterface>
      <ContextoNavegacao.Provider value={navegar}>
        <Tela rota={rota} />
      </ContextoNavegacao.Provider>
    </ProvedorInterface>,
  );
  return { navegar, usuario: userEvent.setup() };
}
