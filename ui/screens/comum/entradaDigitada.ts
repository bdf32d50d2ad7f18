// Habits shared by the fields that keep the text as typed and read it into a
// value of their own (money, dates): what the first click does, and who speaks
// when the form refuses them.

import { useRef, type FocusEvent, type InputHTMLAttributes, type MouseEvent, type Ref, type RefObject } from 'react';

type Controle = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement | HTMLButtonElement;

function validavel(elemento: Element): elemento is Controle {
  return 'willValidate' in elemento && 'validity' in elemento;
}

/**
 * Whether this field is the first control of its form that the engine refuses:
 * one refusal gives one notice, and a required field before it speaks first.
 */
export function primeiroRecusado(entrada: HTMLInputElement): boolean {
  const controles = entrada.form ? [...entrada.form.elements] : [entrada];
  return controles.filter(validavel).find((controle) => controle.willValidate && !controle.validity.valid) === entrada;
}

/** Keeps the element in the widget's own ref and hands it to the caller's. */
export function ligarRef<T>(interno: RefObject<T | null>, externo: Ref<T> | undefined): (elemento: T | null) => void {
  return (elemento) => {
    interno.current = elemento;
    if (typeof externo === 'function') externo(elemento);
    else if (externo) externo.current = elemento;
  };
}

/**
 * Focus and clicks of such a field. While it has the focus the text stays as
 * typed (`focado`). The text proposed when it got the focus is meant to be
 * replaced: the first click on it, whether it brought the focus or came after
 * an autofocus or a Tab, selects it whole. WebKit collapses the selection when
 * that button comes up (the press fell inside the selection), so the release's
 * default is cancelled. Once edited or clicked, a click is for placing the caret.
 */
export function useEntradaDigitada({ onFocus, onMouseUp }: Pick<InputHTMLAttributes<HTMLInputElement>, 'onFocus' | 'onMouseUp'>) {
  const focado = useRef(false);
  const selecionar = useRef(false);
  return {
    focado,
    /** After an edit: the next click places the caret. */
    editou() {
      selecionar.current = false;
    },
    saiu() {
      focado.current = false;
      selecionar.current = false;
    },
    eventos: {
      onFocus(evento: FocusEvent<HTMLInputElement>) {
        focado.current = true;
        selecionar.current = true;
        evento.currentTarget.select();
        onFocus?.(evento);
      },
      onMouseUp(evento: MouseEvent<HTMLInputElement>) {
        const { selectionStart: inicio, selectionEnd: fim, value } = evento.currentTarget;
        // A drag of the user's own is left as dragged.
        const inteiraOuNada = (inicio === 0 && fim === value.length) || inicio === fim;
        if (selecionar.current && inteiraOuNada) {
          evento.preventDefault();
          evento.currentTarget.select();
        }
        selecionar.current = false;
        onMouseUp?.(evento);
      },
    },
  };
}
