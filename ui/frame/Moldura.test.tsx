// @vitest-environment jsdom
import { useEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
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
    expect(mesma({ pagina: 'clientes' }, { pagina: 'clientes', novoCliente: true })).toBe(false);
  });
});

describe('the focus on a new screen and the shortcuts', () => {
  const enviados: string[] = [];

  // Stand-ins for the screens: a form, a list with a search, a page that draws its heading only
  // after reading its record, and a clients page that opens the new client's dialog when asked.
  function Formulario() {
    return (
      <form
        onSubmit={(evento) => {
          evento.preventDefault();
          enviados.push('formulário');
        }}
      >
        <h1 tabIndex={-1}>Formulário</h1>
        <button type="button">Voltar</button>
        <input aria-label="Primeiro campo" />
      </form>
    );
  }
  function Lista() {
    return (
      <div>
        <h1 tabIndex={-1}>Lista</h1>
        <input aria-label="Buscar" aria-keyshortcuts="Control+F" defaultValue="antiga" />
      </div>
    );
  }
  function Tardia() {
    const [lida, setLida] = useState(false);
    useEffect(() => {
      const espera = setTimeout(() => setLida(true), 20);
      return () => clearTimeout(espera);
    }, []);
    return lida ? <h1 tabIndex={-1}>Venda lida</h1> : null;
  }
  function Clientes({ rota }: PropsTela) {
    return (
      <div>
        <h1 tabIndex={-1}>Clientes</h1>
        {/* Drawn at the end of the page, as the real client dialog is. */}
        {rota.novoCliente &&
          createPortal(
            <div role="dialog" aria-label="Novo cliente">
              <input aria-label="Nome" autoFocus />
            </div>,
            document.body,
          )}
      </div>
    );
  }

  const originais = { ...ROTAS };
  beforeEach(() => {
    enviados.length = 0;
    vi.mocked(lerEmpresa).mockResolvedValue({ ...EMPRESA_VAZIA, nome: 'Loja' });
    Object.assign(ROTAS, { painel: Lista, vendas: Lista, 'venda-form': Formulario, venda: Tardia, clientes: Clientes });
  });
  afterEach(() => {
    Object.assign(ROTAS, originais);
  });

  function montar() {
    render(
      <ProvedorInterface>
        <Moldura />
      </ProvedorInterface>,
    );
  }
  const focado = () => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent;
  const teclar = (key: string, modificadores: { ctrlKey?: boolean; altKey?: boolean } = {}) =>
    fireEvent.keyDown(document.activeElement ?? document.body, { key, ...modificadores });

  it('the first screen takes the focus on its heading; a list chosen in the sidebar too', async () => {
    const usuario = userEvent.setup();
    montar();
    expect(focado()).toBe('Lista');
    await usuario.click(screen.getByRole('button', { name: 'Vendas' }));
    expect(focado()).toBe('Lista');
  });

  it.each([
    ['a form screen: on its first field, past the buttons before it', 'v', 'Formulário', 'Primeiro campo'],
    ['a screen that opens a dialog drawn outside it: where the dialog put it', 'c', 'Clientes', 'Nome'],
  ])('%s', async (_, tecla, titulo, campo) => {
    montar();
    teclar(tecla, { altKey: true });
    await screen.findByRole('heading', { name: titulo });
    expect(focado()).toBe(campo);
  });

  it('a screen that draws its heading after reading gets the focus when the heading comes', async () => {
    const usuario = userEvent.setup();
    ROTAS.vendas = function ComLink() {
      const { navegar } = useInterface();
      return (
        <button type="button" onClick={() => navegar({ pagina: 'venda', id: 1 })}>
          abrir venda
        </button>
      );
    };
    montar();
    await usuario.click(screen.getByRole('button', { name: 'Vendas' }));
    await usuario.click(screen.getByRole('button', { name: 'abrir venda' }));
    await screen.findByRole('heading', { name: 'Venda lida' });
    expect(focado()).toBe('Venda lida');
  });

  it.each([
    ['Ctrl+S', 's'],
    ['Ctrl+Enter', 'Enter'],
  ])('%s submits the form of the screen, also when the focus is out of it', async (_, tecla) => {
    montar();
    teclar('v', { altKey: true });
    await screen.findByRole('heading', { name: 'Formulário' });
    teclar(tecla, { ctrlKey: true });
    screen.getByRole('button', { name: 'Painel' }).focus();
    teclar(tecla, { ctrlKey: true });
    expect(enviados).toEqual(['formulário', 'formulário']);
  });

  it('Ctrl+F goes to the list\'s search with its text selected, so typing replaces it', async () => {
    const usuario = userEvent.setup();
    montar();
    teclar('f', { ctrlKey: true });
    expect(focado()).toBe('Buscar');
    await usuario.keyboard('nova');
    expect((screen.getByRole('textbox', { name: 'Buscar' }) as HTMLInputElement).value).toBe('nova');
  });

  it('under an open dialog Alt+V leaves the screen as it is', async () => {
    montar();
    teclar('c', { altKey: true });
    await screen.findByRole('dialog', { name: 'Novo cliente' });
    teclar('v', { altKey: true });
    expect(screen.queryByRole('heading', { name: 'Formulário' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Novo cliente' })).toBeTruthy();
  });

  it('the sidebar shows the shortcuts', () => {
    montar();
    expect(screen.getByText('Alt+V nova venda · Alt+C novo cliente · Ctrl+F buscar · Ctrl+S salvar')).toBeTruthy();
  });
});
