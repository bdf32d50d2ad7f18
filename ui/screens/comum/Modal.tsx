import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { focaveis } from './foco';

interface Props {
  titulo: string;
  aoFechar: () => void;
  /** Maximum width of the panel, in pixels. */
  largura?: number;
  /** The close button is shown disabled: the dialog cannot be left now (aoFechar decides about Esc). */
  fechamentoBloqueado?: boolean;
  children: ReactNode;
}

export function Modal({ titulo, aoFechar, largura = 672, fechamentoBloqueado = false, children }: Props) {
  // The Esc listener is installed once; the ref lets it call the latest handler.
  const fechar = useRef(aoFechar);
  fechar.current = aoFechar;
  const painel = useRef<HTMLDivElement>(null);
  const corpo = useRef<HTMLDivElement>(null);
  // Read while rendering: by the time effects run, a field's autoFocus has already taken the focus.
  // A dialog a page opens by itself, with the focus nowhere, has no opener: the body is none.
  const [abridor] = useState(() =>
    document.activeElement instanceof HTMLElement && document.activeElement !== document.body ? document.activeElement : null,
  );

  useEffect(() => {
    // Every open dialog listens on the window, so one Esc closes a stack of them.
    const aoTeclar = (evento: globalThis.KeyboardEvent) => {
      if (evento.key === 'Escape') fechar.current();
    };
    window.addEventListener('keydown', aoTeclar);
    return () => window.removeEventListener('keydown', aoTeclar);
  }, []);

  useEffect(() => {
    const elemento = painel.current;
    if (!elemento?.contains(document.activeElement)) {
      (focaveis(corpo.current)[0] ?? elemento)?.focus();
    }
    return () => {
      // The focus goes back only when it was left in this dialog: the dialog
      // that follows it or a screen that took it on purpose keeps it.
      const ativo = document.activeElement;
      if (ativo && ativo !== document.body && !elemento?.contains(ativo)) return;
      const volta = abridor?.isConnected ? abridor : document.querySelector<HTMLElement>('main h1');
      volta?.focus();
    };
  }, [abridor]);

  // Tab and Shift+Tab go round the dialog's controls instead of reaching the page behind it.
  const prender = (evento: KeyboardEvent<HTMLDivElement>) => {
    if (evento.key !== 'Tab' || evento.defaultPrevented) return;
    const lista = focaveis(painel.current);
    if (lista.length === 0) return;
    const posicao = lista.indexOf(document.activeElement as HTMLElement);
    const ultimo = lista.length - 1;
    if (evento.shiftKey && posicao <= 0) {
      evento.preventDefault();
      lista[ultimo].focus();
    } else if (!evento.shiftKey && (posicao === -1 || posicao === ultimo)) {
      evento.preventDefault();
      lista[0].focus();
    }
  };

  return (
    <div className="fixed inset-0 z-50 overflow-y-auto bg-slate-900/40 px-6 pt-[max(8vh,24px)] pb-6" onKeyDown={prender}>
      <div
        ref={painel}
        role="dialog"
        aria-modal="true"
        aria-label={titulo}
        tabIndex={-1}
        className="cartao mx-auto w-full shadow-xl focus:outline-none"
        style={{ maxWidth: largura }}
      >
        <div className="flex items-center justify-between gap-4 border-b border-slate-200 px-5 py-3.5">
          <h2 className="text-base font-semibold text-slate-900">{titulo}</h2>
          <button
            type="button"
            className="btn-icone"
            title="Fechar (Esc)"
            aria-label="Fechar"
            disabled={fechamentoBloqueado}
            onClick={aoFechar}
          >
            <X size={16} />
          </button>
        </div>
        <div ref={corpo} className="p-5">
          {children}
        </div>
      </div>
    </div>
  );
}
