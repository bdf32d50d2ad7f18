// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { CampoMoeda } from './CampoMoeda';

afterEach(cleanup);

// A parent that keeps the reported number, as the screens do.
function Formulario({ inicial, relatar }: { inicial: number; relatar: (valor: number) => void }) {
  const [valor, setValor] = useState(inicial);
  return (
    <>
      <CampoMoeda
        valor={valor}
        placeholder="0,00"
        aoMudar={(novo) => {
          relatar(novo);
          setValor(novo);
        }}
      />
      <button type="button" onClick={() => setValor(99)}>
        mudar
      </button>
    </>
  );
}

function montar(inicial: number) {
  const relatar = vi.fn<(valor: number) => void>();
  render(<Formulario inicial={inicial} relatar={relatar} />);
  return { relatar, campo: screen.getByRole('textbox') as HTMLInputElement };
}

describe('CampoMoeda', () => {
  it('shows the value formatted, selects it on focus, keeps the typed text until the field is left', async () => {
    const usuario = userEvent.setup();
    const { relatar, campo } = montar(1234.5);
    expect(campo.value).toBe('1.234,50');

    await usuario.click(campo);
    expect([campo.selectionStart, campo.selectionEnd]).toEqual([0, '1.234,50'.length]);

    await usuario.keyboard('10');
    expect(relatar).toHaveBeenLastCalledWith(10);
    expect(campo.value).toBe('10');

    await usuario.tab();
    expect(campo.value).toBe('10,00');
  });

  // WebKit's order of events on a click, which jsdom does not reproduce:
  // mousedown, focus (the handler selects), then the selection the engine
  // leaves when the button comes up, then mouseup.
  it.each([
    { caso: 'a click that brings the focus keeps it all selected', focado: false, solta: [8, 8], fica: [0, 8], cancela: true },
    { caso: 'a click whose release keeps the selection keeps it', focado: false, solta: [0, 8], fica: [0, 8], cancela: true },
    { caso: 'a drag that brings the focus keeps what was dragged', focado: false, solta: [2, 5], fica: [2, 5], cancela: false },
    { caso: 'a click in the field that has the focus places the caret', focado: true, solta: [3, 3], fica: [3, 3], cancela: false },
  ])('$caso', ({ focado, solta, fica, cancela }) => {
    const { campo } = montar(1234.5);
    if (focado) campo.focus();
    fireEvent.mouseDown(campo);
    campo.focus();
    campo.setSelectionRange(solta[0], solta[1]);
    const seguiu = fireEvent.mouseUp(campo);
    expect([campo.selectionStart, campo.selectionEnd]).toEqual(fica);
    // A cancelled release is what stops the engine from undoing the selection.
    expect(seguiu).toBe(!cancela);
  });

  it('shows zero as empty and reports unreadable text as zero', async () => {
    const usuario = userEvent.setup();
    const { relatar, campo } = montar(0);
    expect(campo.value).toBe('');
    expect(campo.placeholder).toBe('0,00');

    await usuario.type(campo, 'abc');
    expect(relatar).toHaveBeenLastCalledWith(0);
    expect(campo.value).toBe('abc');

    await usuario.tab();
    expect(campo.value).toBe('');
  });

  it('follows outside changes only while it does not have the focus', async () => {
    const usuario = userEvent.setup();
    const { campo } = montar(5);
    const botao = screen.getByRole('button', { name: 'mudar' });

    await usuario.click(botao);
    expect(campo.value).toBe('99,00');

    await usuario.click(campo);
    await usuario.keyboard('7');
    fireEvent.click(botao);
    expect(campo.value).toBe('7');
  });
});
