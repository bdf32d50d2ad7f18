const SELETOR_FOCAVEL = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type=hidden])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** The controls inside `raiz` that Tab stops at, in document order; hidden ones are skipped. */
export function focaveis(raiz: Element | null): HTMLElement[] {
  if (!raiz) return [];
  return [...raiz.querySelectorAll<HTMLElement>(SELETOR_FOCAVEL)].filter((elemento) => {
    if (elemento.tabIndex < 0 || elemento.closest('[hidden]')) return false;
    const estilo = getComputedStyle(elemento);
    return estilo.display !== 'none' && estilo.visibility !== 'hidden';
  });
}
