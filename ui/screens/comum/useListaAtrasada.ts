import { useCallback, useEffect, useRef, useState } from 'react';
import { relatarNaoTratado } from './relatarNaoTratado';
import { useInterface } from './servicos';

/** How long a list waits after the last keystroke or filter change before it queries. */
export const ESPERA_LISTA = 120;

/**
 * The rows of a list page: read `ESPERA_LISTA` ms after the page opens and after
 * the last change of `filtros` (a change meanwhile cancels the pending read), and
 * at once by `recarregar`, which a page calls after it wrote (the reader is told, so
 * that what it keeps between reads is read again). When answers arrive out of order,
 * the latest read wins. A failed read goes to the catcher of unhandled errors and
 * the list keeps what it showed.
 */
export function useListaAtrasada<T>(
  ler: (depoisDeGravar: boolean) => Promise<T>,
  filtros: readonly unknown[],
): { lista: T | undefined; recarregar: () => Promise<void> } {
  const { avisar } = useInterface();
  const [lista, setLista] = useState<T>();
  const leitura = useRef(ler);
  const vez = useRef(0);

  useEffect(() => {
    leitura.current = ler;
  });

  const lerAgora = useCallback(async (depoisDeGravar: boolean) => {
    const minha = ++vez.current;
    try {
      const lida = await leitura.current(depoisDeGravar);
      if (minha === vez.current) setLista(lida);
    } catch (erro) {
      relatarNaoTratado(erro, avisar);
    }
  }, [avisar]);

  useEffect(() => {
    const espera = window.setTimeout(() => void lerAgora(false), ESPERA_LISTA);
    return () => window.clearTimeout(espera);
    // The filters are the reasons to read again; the reader itself changes on every draw.
  }, [lerAgora, ...filtros]);

  const recarregar = useCallback(() => lerAgora(true), [lerAgora]);
  return { lista, recarregar };
}
