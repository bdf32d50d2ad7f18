import type { UserEvent } from '@testing-library/user-event';

/** Types over what a date field holds as a person does: the text selected whole, then keys (a Backspace to empty it). */
export async function digitarData(usuario: UserEvent, campo: HTMLElement, texto: string): Promise<void> {
  await usuario.tripleClick(campo);
  await usuario.keyboard(texto === '' ? '{Backspace}' : texto);
}
