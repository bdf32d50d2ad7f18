import { createContext, useContext } from 'react';
import type { Rota } from './rota';

export type TipoAviso = 'ok' | 'erro';

export interface Aviso {
  id: number;
  texto: string;
  tipo: TipoAviso;
}

export interface PedidoConfirmacao {
  titulo: string;
  texto: string;
  /** Label of the confirming button. */
  acao: string;
  /** The action destroys data. */
  perigo?: boolean;
}

export type Avisar = (texto: string, tipo?: TipoAviso) => void;
export type Confirmar = (pedido: PedidoConfirmacao) => Promise<boolean>;
/** Runs an action and reports its outcome; resolves false on failure and never rejects. */
export type Tentar = (acao: () => Promise<unknown>, textoSucesso?: string) => Promise<boolean>;
export type Navegar = (rota: Rota) => void;

export interface Servicos {
  navegar: Navegar;
  avisar: Avisar;
  confirmar: Confirmar;
  tentar: Tentar;
}

export const ContextoAvisos = createContext<Omit<Servicos, 'navegar'> | null>(null);

// Outside the main frame there is nowhere to go, so navigation does nothing.
export const ContextoNavegacao = createContext<Navegar>(() => {});

export function useInterface(): Servicos {
  const avisos = useContext(ContextoAvisos);
  const navegar = useContext(ContextoNavegacao);
  if (!avisos) throw new Error('useInterface fora do ProvedorInterface');
  return { ...avisos, navegar };
}
