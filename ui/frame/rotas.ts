import { lazy, type ComponentType } from 'react';
import { PaginaPainel } from '../screens/painel/PaginaPainel';
import type { Pagina, PropsTela, Rota } from '../screens/comum/rota';

// The dashboard is the first screen of every start and comes with the page; every other
// screen's code is read on its first visit, so the start parses only what it shows.
function aoVisitar(carregar: () => Promise<ComponentType<PropsTela>>): ComponentType<PropsTela> {
  return lazy(async () => ({ default: await carregar() }));
}

/** The screen of each page; a page not listed shows an empty content area. */
export const ROTAS: Partial<Record<Pagina, ComponentType<PropsTela>>> = {
  painel: PaginaPainel,
  vendas: aoVisitar(async () => (await import('../screens/vendas/PaginaVendas')).PaginaVendas),
  'venda-form': aoVisitar(async () => (await import('../screens/vendas/FormularioVenda')).FormularioVenda),
  venda: aoVisitar(async () => (await import('../screens/vendas/PaginaVenda')).PaginaVenda),
  orcamentos: aoVisitar(async () => (await import('../screens/orcamentos/PaginaOrcamentos')).PaginaOrcamentos),
  'orcamento-form': aoVisitar(async () => (await import('../screens/orcamentos/FormularioOrcamento')).FormularioOrcamento),
  despesas: aoVisitar(async () => (await import('../screens/despesas/PaginaDespesas')).PaginaDespesas),
  'despesa-form': aoVisitar(async () => (await import('../screens/despesas/FormularioDespesa')).FormularioDespesa),
  faturamento: aoVisitar(async () => (await import('../screens/relatorios/PaginaFaturamento')).PaginaFaturamento),
  parcelas: aoVisitar(async () => (await import('../screens/relatorios/PaginaParcelas')).PaginaParcelas),
  configuracoes: aoVisitar(async () => (await import('../screens/configuracoes/PaginaConfiguracoes')).PaginaConfiguracoes),
  clientes: aoVisitar(async () => (await import('../screens/clientes/PaginaClientes')).PaginaClientes),
};

/**
 * Same page and same identity keep the screen with what was typed in it; any
 * change makes a fresh one. Forms and the sale page are tied to the record they show.
 */
export function identidadeTela(rota: Rota): string {
  switch (rota.pagina) {
    case 'venda-form':
      return `${rota.pagina}:${rota.id ?? ''}:${rota.orcamentoId ?? ''}`;
    case 'clientes':
      return rota.novoCliente ? 'clientes:novo' : rota.pagina;
    case 'venda':
    case 'orcamento-form':
    case 'despesa-form':
      return `${rota.pagina}:${rota.id ?? ''}`;
    default:
      return rota.pagina;
  }
}
