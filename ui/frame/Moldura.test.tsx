// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { lerEmpresa, registrarLog } from '../data/banco';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { Moldura } from './Moldura';
import { ProvedorInterface } from './ProvedorInterface';
import { identidadeTela, ROTAS } from './rotas';
import type { Pagina, PropsTela } from '../screens/comum/rota';
import { useInterface } from '../screens/comum/servicos';

// The dashboard, drawn on entering, reads through these too: an empty database.
vi.mock('../data/banco', () => ({
  lerEmpresa: vi.fn(),
  registrarLog: vi.fn(),
  consulta: vi.fn(async () => []),
  primeiro: vi.fn(async () => undefined),
}));
// The frame's own behaviour; the settings page has tests of its own.
vi.mock('../screens/configuracoes/PaginaConfiguracoes', () => ({ PaginaConfiguracoes: () => null }));

afterEach(cleanup);

describe('Moldura', () => {
  it('shows the company name whole as a tooltip and reads it again on every navigation', async () => {
    const longo = 'Comércio de Materiais de Construção e Ferragens Irmãos Albuquerque';
    vi.mocked(lerEmpresa).mockResolvedValue({ ...EMPRESA_VAZIA, nome: longo });
    const usuario = userEvent.setup();
    render(
      <ProvedorInterface>
        <Moldura />
      </ProvedorInterface>,
    );
    const nome = await screen.findByText(longo);
    expect(nome.title).toBe(longo);
    expect(screen.getByRole('button', { current: 'page' }).textContent).toBe('Painel');

    vi.mocked(lerEmpresa).mockResolvedValue({ ...EMPRESA_VAZIA, nome: 'Outro nome' });
    await usuario.click(screen.getByRole('button', { name: 'Painel' }));
    await screen.findByText('Outro nome');

    await usuario.click(screen.getByRole('button', { name: 'Configurações' }));
    expect(screen.getAllByRole('button', { current: 'page' }).map((b) => b.textContent)).toEqual(['Configurações']);
  });

  it('reports a screen that fails while drawing, keeps the sidebar and draws the screen again on the next navigation', async () => {
    vi.mocked(lerEmpresa).mockResolvedValue({ ...EMPRESA_VAZIA, nome: 'Loja' });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let falhar = true;
    ROTAS.painel = () => {
      if (falhar) throw new Error('tela quebrada');
      return <p>painel desenhado</p>;
    };
    try {
      const usuario = userEvent.setup();
      render(
        <ProvedorInterface>
          <Moldura />
        </ProvedorInterface>,
      );
      expect((await screen.findByRole('alert')).textContent).toBe('Erro: tela quebrada');
      expect(registrarLog).toHaveBeenCalledWith('ERRO não tratado: tela quebrada');

      falhar = false;
      await usuario.click(screen.getByRole('button', { name: 'Painel' }));
      await screen.findByText('painel desenhado');
    } finally {
      delete ROTAS.painel;
      vi.mocked(console.error).mockRestore();
    }
  });
});

describe('navigation rules', () => {
  // Sidebar item a user sees lit on each page; typed over every page so a new one cannot go untested.
  const ITEM_ACESO: Record<Pagina, string> = {
    painel: 'Painel',
    clientes: 'Clientes',
    vendas: 'Vendas',
    'venda-form': 'Vendas',
    venda: 'Vendas',
    orcamentos: 'Orçamentos',
    'orcamento-form': 'Orçamentos',
    despesas: 'Despesas',
    'despesa-form': 'Despesas',
    faturamento: 'Faturamento',
    parcelas: 'Parcelas',
    configuracoes: 'Configurações',
  };
  const PAGINAS = Object.keys(ITEM_ACESO) as Pagina[];

  // Every page shows the same stand-in, which names its page and offers a way to every other
  // page the way a screen goes there: through the frame's navigation service.
  function Atalhos({ rota }: PropsTela) {
    const { navegar } = useInterface();
    return (
      <section aria-label="atalhos">
        <p>tela {rota.pagina}</p>
        {PAGINAS.map((pagina) => (
          <button key={pagina} type="button" onClick={() => navegar({ pagina, id: 7 })}>
            ir para {pagina}
          </button>
        ))}
      </section>
    );
  }

  const originais = { ...ROTAS };
  beforeEach(() => {
    vi.mocked(lerEmpresa).mockResolvedValue({ ...EMPRESA_VAZIA, nome: 'Loja' });
    for (const pagina of PAGINAS) ROTAS[pagina] = Atalhos;
  });
  afterEach(() => {
    Object.assign(ROTAS, originais);
  });

  // Starting from a page whose item differs, so the lit item has to move with the navigation.
  const CASOS = PAGINAS.map((pagina) => [pagina, ITEM_ACESO[pagina]] as const);
  it.each(CASOS)('a screen going to %s lights %s alone', async (pagina, item) => {
    const partida = pagina === 'parcelas' ? 'clientes' : 'parcelas';
    const usuario = userEvent.setup();
    render(
      <ProvedorInterface>
        <Moldura />
      </ProvedorInterface>,
    );
    await usuario.click(screen.getByRole('button', { name: `ir para ${partida}` }));
    await screen.findByText(`tela ${partida}`);
    expect(screen.getAllByRole('button', { current: 'page' }).map((b) => b.textContent)).toEqual([ITEM_ACESO[partida]]);

    await usuario.click(screen.getByRole('button', { name: `ir para ${pagina}` }));
    await screen.findByText(`tela ${pagina}`);
    expect(screen.getAllByRole('button', { current: 'page' }).map((b) => b.textContent)).toEqual([item]);
  });

  it('keeps a screen while its identity holds and makes it afresh when it changes', () => {
    const mesma = (a: Parameters<typeof identidadeTela>[0], b: typeof a) => identidadeTela(a) === identidadeTela(b);
    expect(mesma({ pagina: 'vendas' }, { pagina: 'vendas', clienteId: 3 })).toBe(true);
    expect(mesma({ pagina: 'venda-form', id: 1 }, { pagina: 'venda-form', id: 1 })).toBe(true);
    expect(mesma({ pagina: 'venda-form', id: 1 }, { pagina: 'venda-form', id: 2 })).toBe(false);
    expect(mesma({ pagina: 'venda-form', orcamentoId: 4 }, { pagina: 'venda-form' })).toBe(false);
    expect(mesma({ pagina: 'venda-form', id: 4 }, { pagina: 'venda-form', orcamentoId: 4 })).toBe(false);
    expect(mesma({ pagina: 'venda', id: 1 }, { pagina: 'venda', id: 2 })).toBe(false);
    expect(mesma({ pagina: 'despesa-form' }, { pagina: 'despesa-form', id: 2 })).toBe(false);
    expect(mesma({ pagina: 'orcamento-form', id: 5 }, { pagina: 'despesa-form', id: 5 })).toBe(false);
  });
});
