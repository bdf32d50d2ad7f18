import type { ReactNode } from 'react';
import { Modal } from '../comum/Modal';

interface Props {
  titulo: string;
  largura: number;
  icone: ReactNode;
  /** What was done or what the document holds, in bold. */
  destaque: string;
  pergunta: string;
  /** The delivery buttons, shown before "Concluir". */
  children: ReactNode;
  aoFechar: () => void;
}

/** The dialog that offers a document to hand the client, its "Concluir" focused so Enter closes it. */
export function OfertaDeDocumento({ titulo, largura, icone, destaque, pergunta, children, aoFechar }: Props) {
  return (
    <Modal titulo={titulo} largura={largura} aoFechar={aoFechar}>
      <div className="flex flex-col items-center gap-3 text-center">
        {icone}
        <p className="font-semibold text-slate-900">{destaque}</p>
        <p className="text-slate-600">{pergunta}</p>
        <div className="mt-2 flex flex-wrap justify-center gap-2">
          {children}
          <button type="button" className="btn-primario" autoFocus onClick={aoFechar}>
            Concluir
          </button>
        </div>
      </div>
    </Modal>
  );
}
