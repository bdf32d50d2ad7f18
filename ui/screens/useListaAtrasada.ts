import { useCallback, useEffect, useRef, useState } from 'react';
import { relatarNaoTratado } from '../frame/relatarNaoTratado';
import { useInterface } from '../frame/servicos';

/** How long a list waits after the last keystroke or filter change before it queries. */
export const ESPERA_LISTA = 120;

/**
 * The rows of a list page: read `ESPERA_LISTA` ms after the page opens and after
 * the last change of `filtros` (a change meanwhile cancels the pending read), and
 * at once by `recarregar`. When answers arrive out of order, the latest read wins.
 * A failed read goes to the catcher of unhandled errors.
 */
export function useListaAtrasada<T>(
  ler: () => Promise<T>,
  filtros: readonly unknown[],
): { lista: T | undefined; recarregar: () => Promise<void> } {
  const { avisar } = useInterface();
  const [lista, setLista] = useState<T>();
  const leitura = useRef(ler);
  const vez = useRef(0);

  useEffect(() => {
    leitura.current = ler;
  });

  const recarregar = useCallback(async () => {
    const minha = ++vez.current;
    try {
      const lida = await leitura.current();
      if (minha === vez.current) setLista(lida);
    } catch (erro) {
      relatarNaoTratado(erro, avisar);
    }
  }, [avisar]);

  useEffect(() => {
    const espera = window.setTimeout(() => void recarregar(), ESPERA_LISTA);
    return () => window.clearTimeout(espera);
    // The filters are the reasons to read again; the reader itself changes on every draw.
  }, [recarregar, ...filtros]);

  return { lista, recarregar };
}
