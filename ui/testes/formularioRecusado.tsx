import type { ReactNode } from 'react';
import { vi } from 'vitest';
import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Avisar } from '../data/interacao';
import { ContextoAvisos } from '../screens/comum/servicos';

/**
 * A form of `campos` after a select "Cliente" (required when asked) and before
 * a "Salvar" button, with the notices and the submits it makes recorded.
 */
export function montarFormulario(campos: ReactNode, clienteObrigatorio: boolean) {
  const avisar = vi.fn<Avisar>();
  const enviar = vi.fn();
  render(
    <ContextoAvisos.Provider value={{ avisar, confirmar: vi.fn(), tentar: vi.fn() }}>
      <form
        onSubmit={(evento) => {
          evento.preventDefault();
          enviar();
        }}
      >
        <select aria-label="Cliente" required={clienteObrigatorio} defaultValue="">
          <option value="">—</option>
          <option value="1">Ana</option>
        </select>
        {campos}
        <button type="submit">Salvar</button>
      </form>
    </ContextoAvisos.Provider>,
  );
  return { avisar, enviar, usuario: userEvent.setup() };
}
