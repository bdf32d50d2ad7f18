import { useCallback, useLayoutEffect, useRef, useState, type ReactNode } from 'react';

/** Up to this many rows a table draws them all. */
export const LINHAS_SEM_JANELA = 150;
/** Rows drawn beyond each edge of the view, so a quick scroll never shows a blank. */
const MARGEM = 30;
const ALTURA_PADRAO = 49;

export interface JanelaDeLinhas<T> {
  /** The rows to draw, in order. */
  visiveis: readonly T[];
  /** Goes on the table's body: it is what the window measures. */
  ref: (corpo: HTMLTableSectionElement | null) => void;
  /** Filler rows that stand for the rows not drawn above and below; render them around `visiveis`. */
  antes: ReactNode;
  depois: ReactNode;
}

function rolavel(elemento: HTMLElement): HTMLElement | Window {
  for (let e = elemento.parentElement; e; e = e.parentElement) {
    const { overflowY } = getComputedStyle(e);
    if (overflowY === 'auto' || overflowY === 'scroll') return e;
  }
  return window;
}

function Espaco({ altura }: { altura: number }) {
  return (
    <tr aria-hidden="true" data-espaco="">
      <td colSpan={100} style={{ height: altura, padding: 0 }} />
    </tr>
  );
}

/**
 * A long table draws only the rows in view (and a margin around them): filler rows keep
 * the body as tall as all rows would make it, so the scroll bar, the header and every
 * drawn row with its hover and actions stay as they were. Short tables draw every row.
 */
export function useJanelaDeLinhas<T>(linhas: readonly T[]): JanelaDeLinhas<T> {
  const [corpo, setCorpo] = useState<HTMLTableSectionElement | null>(null);
  const [faixa, setFaixa] = useState({ inicio: 0, fim: LINHAS_SEM_JANELA });
  const altura = useRef(ALTURA_PADRAO);
  const janelada = linhas.length > LINHAS_SEM_JANELA;
  const total = linhas.length;

  const ref = useCallback((elemento: HTMLTableSectionElement | null) => setCorpo(elemento), []);

  useLayoutEffect(() => {
    if (!corpo || !janelada) return;
    const rolagem = rolavel(corpo);
    const medir = () => {
      // Rows may differ a little in height: the drawn ones' mean stands for all.
      const desenhadas = [...corpo.rows].filter((linha) => !linha.hasAttribute('data-espaco'));
      if (desenhadas.length > 0) {
        const soma = desenhadas.reduce((s, linha) => s + linha.getBoundingClientRect().height, 0);
        if (soma > 0) altura.current = soma / desenhadas.length;
      }
      const h = altura.current;
      const vista =
        rolagem instanceof Window
          ? { topo: 0, altura: window.innerHeight }
          : { topo: rolagem.getBoundingClientRect().top, altura: rolagem.clientHeight };
      const deslocamento = corpo.getBoundingClientRect().top - vista.topo;
      const inicio = Math.min(total, Math.max(0, Math.floor(-deslocamento / h) - MARGEM));
      const fim = Math.min(total, Math.max(inicio, Math.ceil((vista.altura - deslocamento) / h) + MARGEM));
      setFaixa((atual) => (atual.inicio === inicio && atual.fim === fim ? atual : { inicio, fim }));
    };
    medir();
    rolagem.addEventListener('scroll', medir, { passive: true });
    window.addEventListener('resize', medir);
    return () => {
      rolagem.removeEventListener('scroll', medir);
      window.removeEventListener('resize', medir);
    };
  }, [corpo, janelada, total]);

  if (!janelada) return { visiveis: linhas, ref, antes: null, depois: null };
  const inicio = Math.min(faixa.inicio, total);
  const fim = Math.min(Math.max(faixa.fim, inicio), total);
  return {
    visiveis: linhas.slice(inicio, fim),
    ref,
    antes: inicio > 0 ? <Espaco altura={inicio * altura.current} /> : null,
    depois: fim < total ? <Espaco altura={(total - fim) * altura.current} /> : null,
  };
}
