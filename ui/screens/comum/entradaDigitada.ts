// Habits shared by the fields that keep the text as typed and read it into a
// value of their own (money, dates): what the first click does, and who speaks
// when the form refuses them.

import { useRef, type MouseEvent, type Ref, type RefObject } from 'react';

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
 * The text proposed when the field got the focus is meant to be replaced: the
 * first click on it, whether it brought the focus or came after an autofocus
 * or a Tab, selects it whole. WebKit collapses the selection when that button
 * comes up (the press fell inside the selection), so the release's default is
 * cancelled. Once edited or clicked, a click is for placing the caret.
 */
export function useSelecaoNoClique() {
  const selecionar = useRef(false);
  return {
    aoFocar(entrada: HTMLInputElement) {
      selecionar.current = true;
      entrada.select();
    },
    aoSoltar(evento: MouseEvent<HTMLInputElement>) {
      const { selectionStart: inicio, selectionEnd: fim, value } = evento.currentTarget;
      // A drag of the user's own is left as dragged.
      const inteiraOuNada = (inicio === 0 && fim === value.length) || inicio === fim;
      if (selecionar.current && inteiraOuNada) {
        evento.preventDefault();
        evento.currentTarget.select();
      }
      selecionar.current = false;
    },
    esquecer() {
      selecionar.current = false;
    },
  };
}
