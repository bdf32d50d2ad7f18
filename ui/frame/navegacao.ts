import {
  CalendarClock,
  ChartColumn,
  FileText,
  LayoutDashboard,
  Receipt,
  Settings,
  ShoppingCart,
  Users,
  type LucideIcon,
} from 'lucide-react';
import type { Pagina } from '../screens/comum/rota';

export interface ItemNavegacao {
  rota: Pagina;
  nome: string;
  icone: LucideIcon;
}

export interface GrupoNavegacao {
  titulo?: string;
  itens: ItemNavegacao[];
}

export const GRUPOS_NAVEGACAO: GrupoNavegacao[] = [
  { itens: [{ rota: 'painel', nome: 'Painel', icone: LayoutDashboard }] },
  {
    titulo: 'Operação',
    itens: [
      { rota: 'clientes', nome: 'Clientes', icone: Users },
      { rota: 'vendas', nome: 'Vendas', icone: ShoppingCart },
      { rota: 'orcamentos', nome: 'Orçamentos', icone: FileText },
      { rota: 'despesas', nome: 'Despesas', icone: Receipt },
    ],
  },
  {
    titulo: 'Relatórios',
    itens: [
      { rota: 'faturamento', nome: 'Faturamento', icone: ChartColumn },
      { rota: 'parcelas', nome: 'Parcelas', icone: CalendarClock },
    ],
  },
];

/** Sits apart, at the bottom of the sidebar. */
export const ITEM_CONFIGURACOES: ItemNavegacao = { rota: 'configuracoes', nome: 'Configurações', icone: Settings };

// Pages reached from a list keep that list's item lit.
const ITEM_DE_PAGINA: Partial<Record<Pagina, Pagina>> = {
  'venda-form': 'vendas',
  venda: 'vendas',
  'orcamento-form': 'orcamentos',
  'despesa-form': 'despesas',
};

export function itemAtivo(pagina: Pagina): Pagina {
  return ITEM_DE_PAGINA[pagina] ?? pagina;
}
