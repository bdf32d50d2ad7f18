import { createContext, useContext } from 'react';
import type { Avisar, Confirmar, Tentar } from '../../data/interacao';
import type { Rota } from './rota';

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
