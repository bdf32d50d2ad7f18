// Shows a report page inside the frame's services, as the route table does, and records
// what the page asks of the host.

import type { ComponentType } from 'react';
import { vi } from 'vitest';
import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProvedorInterface } from '../frame/ProvedorInterface';
import type { Rota } from '../screens/comum/rota';
import { ContextoNavegacao } from '../screens/comum/servicos';

export function montarPagina(Pagina: ComponentType) {
  const navegar = vi.fn<(rota: Rota) => void>();
  render(
    <ProvedorInterface>
      <ContextoNavegacao.Provider value={navegar}>
        <Pagina />
      </ContextoNavegacao.Provider>
    </ProvedorInterface>,
  );
  return { navegar, usuario: userEvent.setup() };
}

export type PedidoAoHost = Record<string, unknown>;

/** Keeps every request the page link sends to the loopback server; `parar` puts fetch back. */
export function gravarPedidos() {
  const pedidos: PedidoAoHost[] = [];
  const original = globalThis.fetch;
  globalThis.fetch = ((entrada: RequestInfo | URL, init?: RequestInit) => {
    if (typeof init?.body === 'string') pedidos.push(JSON.parse(init.body) as PedidoAoHost);
    return original(entrada, init);
  }) as typeof fetch;
  return {
    pedidos,
    parar: () => {
      globalThis.fetch = original;
    },
  };
}

/** Local noon of the day, so no time zone moves it; only the clock is faked, timers run. */
export function fixarDia(data: string): void {
  const [ano, mes, dia] = data.split('-').map(Number);
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(ano, mes - 1, dia, 12));
}
