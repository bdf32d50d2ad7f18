import type { ComponentType } from 'react';
import { vi } from 'vitest';
import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProvedorInterface } from '../frame/ProvedorInterface';
import type { Rota } from '../screens/comum/rota';
import type { PropsTela } from '../screens/comum/rota';
import { ContextoNavegacao, type Navegar } from '../screens/comum/servicos';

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
