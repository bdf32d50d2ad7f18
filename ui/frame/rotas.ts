import type { ComponentType } from 'react';
import { FormularioVenda } from '../screens/vendas/FormularioVenda';
import { PaginaPainel } from '../screens/painel/PaginaPainel';
import { PaginaVenda } from '../screens/vendas/PaginaVenda';
import { PaginaVendas } from '../screens/vendas/PaginaVendas';
import { FormularioDespesa } from '../screens/despesas/FormularioDespesa';
import { FormularioOrcamento } from '../screens/orcamentos/FormularioOrcamento';
import { PaginaDespesas } from '../screens/despesas/PaginaDespesas';
import { PaginaOrcamentos } from '../screens/orcamentos/PaginaOrcamentos';
import { PaginaFaturamento } from '../screens/relatorios/PaginaFaturamento';
import { PaginaParcelas } from '../screens/relatorios/PaginaParcelas';
import { PaginaConfiguracoes } from '../screens/configuracoes/PaginaConfiguracoes';
import { PaginaClientes } from '../screens/clientes/PaginaClientes';
import type { Pagina, PropsTela, Rota } from '../screens/comum/rota';

/** The screen of each page; a page not listed shows an empty content area. */
export const ROTAS: Partial<Record<Pagina, ComponentType<PropsTela>>> = {
  painel: PaginaPainel,
  vendas: PaginaVendas,
  'venda-form': FormularioVenda,
  venda: PaginaVenda,
  orcamentos: PaginaOrcamentos,
  'orcamento-form': FormularioOrcamento,
  despesas: PaginaDespesas,
  'despesa-form': FormularioDespesa,
  faturamento: PaginaFaturamento,
  parcelas: PaginaParcelas,
  configuracoes: PaginaConfiguracoes,
  clientes: PaginaClientes,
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
