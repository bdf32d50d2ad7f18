// @vitest-environment jsdom
// When the clients page asks for its list, and which answer it keeps when
// answers arrive out of order.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { listarClientes, resumirClientes, type LinhaCliente, type ResumoClientes } from '../../cadastros/clientes';
import { PaginaClientes } from './PaginaClientes';

vi.mock('../../data/banco', () => ({ registrarLog: vi.fn() }));
vi.mock('../../cadastros/clientes', async (original) => ({
  ...(await original<typeof import('../../cadastros/clientes')>()),
  listarClientes: vi.fn(),
  resumirClientes: vi.fn(),
}));

interface Pedido {
  busca: string;
  responder: (linhas: LinhaCliente[]) => void;
  falhar: (erro: unknown) => void;
}
let pedidos: Pedido[];

beforeEach(() => {
  vi.useFakeTimers();
  pedidos = [];
  // A query is the heading and the first rows, asked together and answered here as one.
  const resumos: { responder: (resumo: ResumoClientes) => void; falhar: (erro: unknown) => void }[] = [];
  vi.mocked(resumirClientes).mockImplementation(
    () =>
      new Promise((responder, falhar) => {
        resumos.push({ responder, falhar });
      }),
  );
  vi.mocked(listarClientes).mockImplementation(
    (busca) =>
      new Promise((responder, falhar) => {
        const resumo = resumos[pedidos.length];
        pedidos.push({
          busca,
          responder: (linhas) => {
            resumo.responder({ quantidade: linhas.length, devido: 0, mostrados: linhas.length });
            responder(linhas);
          },
          falhar: (erro) => {
            resumo.falhar(erro);
            falhar(erro);
          },
        });
      }),
  );
  render(
    <ProvedorInterface>
      <PaginaClientes rota={{ pagina: 'clientes' }} />
    </ProvedorInterface>,
  );
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const cliente = (id: number, nome: string): LinhaCliente => ({
  id,
  nome,
  cpf_cnpj: '',
  rua: '',
  numero: '',
  bairro: '',
  cidade: '',
  estado: '',
  telefone: '',
  whatsapp: '',
  email: '',
  observacao: '',
  criado_em: '2024-05-01 10:00:00',
  vendas: 0,
  orcamentos: 0,
  devido: 0,
  vencido: 0,
});

const passar = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const digitar = (texto: string) => fireEvent.change(screen.getByRole('textbox'), { target: { value: texto } });
const responder = (pedido: Pedido, ...nomes: string[]) =>
  act(async () => pedido.responder(nomes.map((nome, i) => cliente(i + 1, nome))));
const nomes = () => screen.queryAllByRole('row').slice(1).map((linha) => linha.querySelector('td div')?.textContent);

describe('PaginaClientes queries', () => {
  it('asks 120 ms after opening and 120 ms after the last keystroke; a keystroke within the wait replaces the pending query', () => {
    passar(119);
    expect(pedidos).toEqual([]);
    passar(1);
    expect(pedidos.map((p) => p.busca)).toEqual(['']);

    digitar('a');
    passar(100);
    digitar('an');
    passar(100);
    digitar('ana');
    passar(119);
    expect(pedidos.map((p) => p.busca)).toEqual(['']);
    passar(1);
    expect(pedidos.map((p) => p.busca)).toEqual(['', 'ana']);
  });

  it.each([
    ['the later answer arrives first', [1, 0]],
    ['the answers arrive in order', [0, 1]],
  ])('the table ends on the latest query when %s', async (_, ordem) => {
    passar(120);
    await responder(pedidos[0], 'Ana', 'Beto');
    expect(nomes()).toEqual(['Ana', 'Beto']);

    digitar('b');
    passar(120);
    digitar('be');
    passar(120);
    const respostas = [() => responder(pedidos[1], 'Bia', 'Beto'), () => responder(pedidos[2], 'Beto')];
    for (const i of ordem) await respostas[i]();
    expect(nomes()).toEqual(['Beto']);
  });

  it('a failed query is reported as unhandled and the table keeps its rows', async () => {
    passar(120);
    await responder(pedidos[0], 'Ana');
    digitar('x');
    passar(120);
    await act(async () => pedidos[1].falhar('no such table: clientes'));
    expect(screen.getByRole('alert').textContent).toBe('Erro: no such table: clientes');
    expect(nomes()).toEqual(['Ana']);
  });
});
