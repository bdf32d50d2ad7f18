import { focaveis } from '../screens/comum/foco';

const CAMPO = 'input, select, textarea';

/** Where a new screen puts the focus: a form screen's first field, any other screen's heading. */
export function alvoDoFoco(tela: Element): HTMLElement | null {
  const raiz = tela.firstElementChild;
  const campo = raiz?.matches('form') ? focaveis(raiz).find((elemento) => elemento.matches(CAMPO)) : undefined;
  return campo ?? tela.querySelector<HTMLElement>('h1');
}

/** The form a save shortcut submits: the open dialog's, else the one being typed in, else the screen's. */
export function formularioASalvar(tela: Element | null): HTMLFormElement | null {
  const ativo = document.activeElement;
  const dialogos = document.querySelectorAll('[role=dialog]');
  const dialogo = dialogos[dialogos.length - 1];
  if (dialogo) return (dialogo.contains(ativo) ? ativo?.closest('form') : null) ?? dialogo.querySelector('form');
  const raiz = tela?.firstElementChild;
  return ativo?.closest('form') ?? (raiz instanceof HTMLFormElement ? raiz : null);
}
