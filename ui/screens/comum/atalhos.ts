// The keyboard shortcuts of the counter. None of them is a key a text field
// needs: Alt with a letter types nothing, and Ctrl+F, Ctrl+S and Ctrl+Enter
// do nothing in a field. AltGr, which types characters, arrives as Ctrl+Alt
// on some systems and is never taken for one of them.

export interface Atalho {
  /** As the user reads it, in tooltips and in the sidebar. */
  teclas: string;
  /** The same keys as aria-keyshortcuts writes them. */
  aria: string;
  /** What it does, in the sidebar's help line. */
  acao: string;
}

export const ATALHOS = {
  novaVenda: { teclas: 'Alt+V', aria: 'Alt+V', acao: 'nova venda' },
  novoCliente: { teclas: 'Alt+C', aria: 'Alt+C', acao: 'novo cliente' },
  buscar: { teclas: 'Ctrl+F', aria: 'Control+F', acao: 'buscar' },
  salvar: { teclas: 'Ctrl+S', aria: 'Control+S Control+Enter', acao: 'salvar' },
} as const satisfies Record<string, Atalho>;

export type NomeAtalho = keyof typeof ATALHOS;

type Tecla = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>;

export function atalhoDaTecla({ key, ctrlKey, altKey, shiftKey, metaKey }: Tecla): NomeAtalho | undefined {
  if (shiftKey || metaKey || ctrlKey === altKey) return undefined;
  const tecla = key.length === 1 ? key.toLowerCase() : key;
  if (altKey) return tecla === 'v' ? 'novaVenda' : tecla === 'c' ? 'novoCliente' : undefined;
  if (tecla === 'f') return 'buscar';
  return tecla === 's' || tecla === 'Enter' ? 'salvar' : undefined;
}

/** A button's or field's tooltip with its shortcut. */
export function comAtalho(texto: string, nome: NomeAtalho): string {
  return `${texto} (${ATALHOS[nome].teclas})`;
}

export const LINHA_DE_ATALHOS = Object.values(ATALHOS)
  .map(({ teclas, acao }) => `${teclas} ${acao}`)
  .join(' · ');
