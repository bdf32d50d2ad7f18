// Reading a report page as the user sees it.

import { screen } from '@testing-library/react';

function texto(elemento: Element): string {
  return (elemento.textContent ?? '').replaceAll('\u00a0', ' ').trim();
}

/** The text of each cell of each body row of the page's table; none when the table is not shown. */
export function linhasDaTabela(): string[][] {
  return [...document.querySelectorAll('table tbody tr')].map((linha) => [...linha.querySelectorAll('td')].map(texto));
}

/** The card of a total: its value as shown, and the element that shows it (for its colour). */
export function indicador(rotulo: string): { valor: string; elemento: Element } {
  const cartao = screen
    .getAllByText(rotulo)
    .map((el) => el.closest('.cartao'))
    .find((el): el is Element => el !== null);
  const elemento = cartao?.querySelector('.text-xl');
  if (!elemento) throw new Error(`sem o cartão ${rotulo}`);
  return { valor: texto(elemento), elemento };
}
