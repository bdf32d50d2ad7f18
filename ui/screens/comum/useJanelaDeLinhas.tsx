import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { LINHAS_POR_PAGINA, PaginasLidas, type Faixa, type FontePaginada } from '../../data/fontePaginada';

/** Up to this many rows a table draws them all. */
const LINHAS_SEM_JANELA = LINHAS_POR_PAGINA;
/** Rows drawn beyond each edge of the view, so a quick scroll never shows a blank. */
const MARGEM = 30;
/**
 * The margin of the first paint. Every row drawn costs the engine time before that paint
 * (WebKitGTK takes some 10 ms a row here), and a table opens at its top, so the rows below
 * the view wait for the frame after it.
 */
const MARGEM_INICIAL = 2;
/** What a long table draws before it knows its place: about a screenful. */
const PRIMEIRA_VISTA = 25;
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
 * The rows of a table of `total` rows that lie in view, with a margin, measured from the
 * body's place in its scroller; all of them while the table is short.
 */
function useFaixaVisivel(total: number) {
  const [corpo, setCorpo] = useState<HTMLTableSectionElement | null>(null);
  // Before the first measure a long table draws about a screenful: drawing more only to
  // take it away again would delay the first paint.
  const [faixa, setFaixa] = useState<Faixa>({ inicio: 0, fim: PRIMEIRA_VISTA });
  const [margem, setMargem] = useState(MARGEM_INICIAL);
  const altura = useRef(ALTURA_PADRAO);
  const janelada = total > LINHAS_SEM_JANELA;

  const ref = useCallback((elemento: HTMLTableSectionElement | null) => setCorpo(elemento), []);

  // The full margin once the first rows are on screen.
  useEffect(() => {
    if (!janelada || margem === MARGEM) return;
    const quadro = requestAnimationFrame(() => setMargem(MARGEM));
    return () => cancelAnimationFrame(quadro);
  }, [janelada, margem]);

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
      const inicio = Math.min(total, Math.max(0, Math.floor(-deslocamento / h) - margem));
      const fim = Math.min(total, Math.max(inicio, Math.ceil((vista.altura - deslocamento) / h) + margem));
      setFaixa((atual) => (atual.inicio === inicio && atual.fim === fim ? atual : { inicio, fim }));
    };
    medir();
    rolagem.addEventListener('scroll', medir, { passive: true });
    window.addEventListener('resize', medir);
    return () => {
      rolagem.removeEventListener('scroll', medir);
      window.removeEventListener('resize', medir);
    };
  }, [corpo, janelada, total, margem]);

  const inicio = janelada ? Math.min(faixa.inicio, total) : 0;
  const fim = janelada ? Math.min(Math.max(faixa.fim, inicio), total) : total;
  return { corpo, ref, faixa: { inicio, fim }, altura: altura.current };
}

/** The table's body with filler rows standing for the rows not drawn before and after a run. */
function janelaSobre<T>(
  visivel: ReturnType<typeof useFaixaVisivel>,
  total: number,
  trecho: { inicio: number; linhas: T[] },
): JanelaDeLinhas<T> {
  const fim = trecho.inicio + trecho.linhas.length;
  return {
    visiveis: trecho.linhas,
    ref: visivel.ref,
    antes: trecho.inicio > 0 ? <Espaco altura={trecho.inicio * visivel.altura} /> : null,
    depois: fim < total ? <Espaco altura={(total - fim) * visivel.altura} /> : null,
  };
}

/**
 * A long table draws only the rows in view (and a margin around them): filler rows keep
 * the body as tall as all rows would make it, so the scroll bar, the header and every
 * drawn row with its hover and actions stay as they were. Short tables draw every row.
 * The list is read a page at a time: the pages under the window are read as it moves, and
 * rows on their way stand as blank space for the moment they take. While any is on its way
 * the body carries `data-carregando`, which tests and measurements wait on.
 */
export function useJanelaPaginada<T>(fonte: FontePaginada<T> | undefined): JanelaDeLinhas<T> {
  const total = fonte?.quantidade ?? 0;
  const visivel = useFaixaVisivel(total);
  const paginas = useMemo(() => (fonte ? new PaginasLidas(fonte) : undefined), [fonte]);
  const [, setLidas] = useState(0);
  const { inicio, fim } = visivel.faixa;
  const completa = paginas?.completa({ inicio, fim }) ?? true;

  useEffect(() => {
    if (!paginas || completa) return;
    let vigente = true;
    // A failed read goes on to the window's catcher; the rows stay blank until asked again.
    void paginas.garantir({ inicio, fim }).then(() => vigente && setLidas((n) => n + 1));
    return () => {
      vigente = false;
    };
  }, [paginas, inicio, fim, completa]);

  useLayoutEffect(() => {
    visivel.corpo?.toggleAttribute('data-carregando', !completa);
  });

  return janelaSobre(visivel, total, paginas?.trecho({ inicio, fim }) ?? { inicio: 0, linhas: [] });
}
