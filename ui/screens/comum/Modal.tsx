import { useEffect, useRef, type ReactNode } from 'react';
import { X } from 'lucide-react';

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

  useEffect(() => {
    // Every open dialog listens on the window, so one Esc closes a stack of them.
    const aoTeclar = (evento: KeyboardEvent) => {
      if (evento.key === 'Escape') fechar.current();
    };
    window.addEventListener('keydown', aoTeclar);
    return () => window.removeEventListener('keydown', aoTeclar);
  }, []);

  return (
    <div className="fixed inset-0 z-50 overflow-y-auto bg-slate-900/40 px-6 pt-[max(8vh,24px)] pb-6">
      <div
        role="dialog"
        aria-modal="true"
        aria-label={titulo}
        className="cartao mx-auto w-full shadow-xl"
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
        <div className="p-5">{children}</div>
      </div>
    </div>
  );
}
