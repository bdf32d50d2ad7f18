import type { ReactNode } from 'react';
import { ATALHOS, comAtalho } from './atalhos';

interface Props {
  /** Shown disabled while the save runs. */
  salvando: boolean;
  children: ReactNode;
}

/** The submit button of a form, which the save shortcut also presses. */
export function BotaoSalvar({ salvando, children }: Props) {
  return (
    <button
      type="submit"
      className="btn-primario"
      disabled={salvando}
      title={comAtalho('Salvar', 'salvar')}
      aria-keyshortcuts={ATALHOS.salvar.aria}
    >
      {children}
    </button>
  );
}
