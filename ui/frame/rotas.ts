import type { ComponentType } from 'react';
import { FormularioVenda } from '../sales/FormularioVenda';
import { PaginaPainel } from '../sales/PaginaPainel';
import { PaginaVenda } from '../sales/PaginaVenda';
import { PaginaVendas } from '../screens/PaginaVendas';
import { FormularioDespesa } from '../screens/FormularioDespesa';
import { FormularioOrcamento } from '../screens/FormularioOrcamento';
import { PaginaDespesas } from '../screens/PaginaDespesas';
import { PaginaOrcamentos } from '../screens/PaginaOrcamentos';
import { PaginaFaturamento } from '../documents/PaginaFaturamento';
import { PaginaParcelas } from '../documents/PaginaParcelas';
import { PaginaConfiguracoes } from '../settings/PaginaConfiguracoes';
import { PaginaClientes } from '../screens/PaginaClientes';
import type { Pagina, Rota } from './rota';

export interface PropsTela {
  rota: Rota;
}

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
    case 'venda':
    case 'orcamento-form':
    case 'despesa-form':
      return `${rota.pagina}:${rota.id ?? ''}`;
    default:
      return rota.pagina;
  }
}
