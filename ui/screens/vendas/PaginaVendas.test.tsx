// @vitest-environment jsdom
// The sales list's own state: answers arriving out of order, and one client's
// sales against everyone's with the filters kept.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import type { Rota } from '../comum/rota';
import { ContextoNavegacao } from '../comum/servicos';
import { lerNomeCliente, listarVendas, resumirVendas, type LinhaVenda, type ResumoVendas } from '../../sales/vendas';
import { PaginaVendas } from './PaginaVendas';

configure({ asyncUtilTimeout: 3000 });

vi.mock('../../data/banco', () => ({ registrarLog: vi.fn() }));
vi.mock('../../sales/vendas', async (original) => {
  const modulo = await original<typeof import('../../sales/vendas')>();
  return { ...modulo, listarVendas: vi.fn(), resumirVendas: vi.fn(), lerNomeCliente: vi.fn() };
});

afterEach(() => {
  cleanup();
  vi.mocked(listarVendas).mockReset();
  vi.mocked(resumirVendas).mockReset();
});

function venda(id: number, cliente: string): LinhaVenda {
  return {
    id,
    cliente_id: 1,
    cliente,
    data_venda: '2024-03-05',
    total: 100,
    forma_pagamento: 'avista',
    meio_pagamento: 'Pix',
    observacao: '',
    orcamento_id: null,
    criado_em: '',
    pago: 100,
    vencidas: 0,
    parcelas: 1,
  };
}

function Moldura({ children }: { children: ReactNode }) {
  return (
    <ProvedorInterface>
      <ContextoNavegacao.Provider value={vi.fn()}>{children}</ContextoNavegacao.Provider>
    </ProvedorInterface>
  );
}

const numeros = () => screen.queryAllByRole('row').slice(1).map((linha) => linha.firstElementChild?.textContent);

describe('PaginaVendas', () => {
  it('shows the answer to the latest search even when an earlier one arrives after it', async () => {
    // Each read is answered by the test: its rows, and the heading that counts them.
    const linhas: ((lidas: LinhaVenda[]) => void)[] = [];
    const resumos: ((resumo: ResumoVendas) => void)[] = [];
    vi.mocked(listarVendas).mockImplementation(() => new Promise((responder) => linhas.push(responder)));
    vi.mocked(resumirVendas).mockImplementation(() => new Promise((responder) => resumos.push(responder)));
    const responder = (k: number, lidas: LinhaVenda[]) => {
      resumos[k]({ quantidade: lidas.length, total: 100 * lidas.length, recebido: 100 * lidas.length });
      linhas[k](lidas);
    };
    const usuario = userEvent.setup();
    render(<PaginaVendas rota={{ pagina: 'vendas' }} />, { wrapper: Moldura });
    await waitFor(() => expect(linhas).toHaveLength(1));

    await usuario.type(screen.getByPlaceholderText('Cliente, nº da venda ou item…'), 'Ana');
    await waitFor(() => expect(linhas).toHaveLength(2));
    expect(vi.mocked(listarVendas).mock.calls[1][0]).toMatchObject({ busca: 'Ana' });

    responder(1, [venda(2, 'Ana')]);
    await waitFor(() => expect(numeros()).toEqual(['2']));
    responder(0, [venda(1, 'Bruno'), venda(2, 'Ana')]);
    await new Promise((pronto) => setTimeout(pronto, 200));
    expect(numeros()).toEqual(['2']);
  });

  it("lists one client's sales under the client's name and keeps the filters when switched to everyone's", async () => {
    vi.mocked(listarVendas).mockResolvedValue([]);
    vi.mocked(resumirVendas).mockResolvedValue({ quantidade: 0, total: 0, recebido: 0 });
    vi.mocked(lerNomeCliente).mockResolvedValue('Ana Souza');
    const usuario = userEvent.setup();
    const rota: Rota = { pagina: 'vendas', clienteId: 3 };
    const { rerender } = render(<PaginaVendas rota={rota} />, { wrapper: Moldura });
    expect(await screen.findByText('Vendas de Ana Souza')).toBeTruthy();
    expect(screen.getByText('0 venda(s) · R$ 0,00 · recebido R$ 0,00')).toBeTruthy();
    expect(screen.getByText('Nenhuma venda encontrada.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Registrar venda' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Todas as vendas' })).toBeTruthy();

    await usuario.type(screen.getByPlaceholderText('Cliente, nº da venda ou item…'), 'corte');
    await usuario.selectOptions(screen.getByLabelText('Situação'), 'Em aberto');
    await waitFor(() => expect(vi.mocked(listarVendas).mock.lastCall?.[0]).toEqual({ busca: 'corte', de: '', ate: '', clienteId: 3, situacao: 'aberto' }));

    rerender(<PaginaVendas rota={{ pagina: 'vendas' }} />);
    expect(await screen.findByText('Vendas')).toBeTruthy();
    await waitFor(() => expect(vi.mocked(listarVendas).mock.lastCall?.[0]).toEqual({ busca: 'corte', de: '', ate: '', clienteId: undefined, situacao: 'aberto' }));
    expect((screen.getByLabelText('Situação') as HTMLSelectElement).value).toBe('aberto');
    expect(screen.queryByRole('button', { name: 'Todas as vendas' })).toBeNull();
  });
});
