// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AVISO_VALOR_INVALIDO } from '../../data/formatos';
import { CampoMoeda } from './CampoMoeda';
import { montarFormulario } from '../../testes/formularioRecusado';

afterEach(cleanup);

// A parent that keeps the reported number, as the screens do.
function Formulario({ inicial, relatar }: { inicial: number; relatar: (valor: number, valido: boolean) => void }) {
  const [valor, setValor] = useState(inicial);
  return (
    <>
      <CampoMoeda
        valor={valor}
        placeholder="0,00"
        aoMudar={(novo, valido) => {
          relatar(novo, valido);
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
  const relatar = vi.fn<(valor: number, valido: boolean) => void>();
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
    expect(relatar).toHaveBeenLastCalledWith(10, true);
    expect(campo.value).toBe('10');

    await usuario.tab();
    expect(campo.value).toBe('10,00');
  });

  // WebKit's order of events on a click, which jsdom does not reproduce:
  // mousedown, focus (the handler selects), then the selection the engine
  // leaves when the button comes up, then mouseup. `antes` is what happened
  // since the field got the focus, before this click.
  it.each([
    { caso: 'a click that brings the focus keeps it all selected', antes: 'nada', solta: [8, 8], fica: [0, 8], cancela: true },
    { caso: 'a click whose release keeps the selection keeps it', antes: 'nada', solta: [0, 8], fica: [0, 8], cancela: true },
    { caso: 'a drag that brings the focus keeps what was dragged', antes: 'nada', solta: [2, 5], fica: [2, 5], cancela: false },
    { caso: 'the first click in a field focused beforehand selects it all', antes: 'foco', solta: [3, 3], fica: [0, 8], cancela: true },
    { caso: 'a drag in a field focused beforehand keeps what was dragged', antes: 'foco', solta: [2, 5], fica: [2, 5], cancela: false },
    { caso: 'a second click places the caret', antes: 'clique', solta: [3, 3], fica: [3, 3], cancela: false },
    { caso: 'a click after an edit places the caret', antes: 'edicao', solta: [3, 3], fica: [3, 3], cancela: false },
  ] as const)('$caso', ({ antes, solta, fica, cancela }) => {
    const { campo } = montar(1234.5);
    if (antes !== 'nada') campo.focus();
    if (antes === 'clique') {
      fireEvent.mouseDown(campo);
      fireEvent.mouseUp(campo);
    }
    if (antes === 'edicao') {
      fireEvent.change(campo, { target: { value: '1.234,5' } });
      fireEvent.change(campo, { target: { value: '1.234,50' } });
    }
    fireEvent.mouseDown(campo);
    campo.focus();
    campo.setSelectionRange(solta[0], solta[1]);
    const seguiu = fireEvent.mouseUp(campo);
    expect([campo.selectionStart, campo.selectionEnd]).toEqual(fica);
    // A cancelled release is what stops the engine from undoing the selection.
    expect(seguiu).toBe(!cancela);
  });

  it('shows zero as empty and reports unreadable text as zero, and as no amount', async () => {
    const usuario = userEvent.setup();
    const { relatar, campo } = montar(0);
    expect(campo.value).toBe('');
    expect(campo.placeholder).toBe('0,00');

    await usuario.type(campo, 'abc');
    expect(relatar).toHaveBeenLastCalledWith(0, false);
    expect(campo.value).toBe('abc');

    // Left as typed, so what is not an amount is never shown as one.
    await usuario.tab();
    expect(campo.value).toBe('abc');
  });

  it.each([
    ['300,00100', 300.001],
    ['180,004', 180.004],
    ['12a', 12],
    ['1.234', 1.234],
  ])('%j is no amount: the field says so and keeps it on leaving; an amount typed over it clears that', async (digitado, lido) => {
    const usuario = userEvent.setup();
    const { relatar, campo } = montar(300);
    await usuario.click(campo);
    await usuario.keyboard(digitado);
    expect(relatar).toHaveBeenLastCalledWith(lido, false);
    await usuario.tab();

    expect(campo.value).toBe(digitado);
    expect(campo.getAttribute('aria-invalid')).toBe('true');
    const aviso = document.getElementById(campo.getAttribute('aria-describedby') ?? '');
    expect(aviso?.textContent).toBe(AVISO_VALOR_INVALIDO);
    expect(campo.validationMessage).toBe(AVISO_VALOR_INVALIDO);

    await usuario.click(campo);
    await usuario.keyboard('300,01');
    expect(relatar).toHaveBeenLastCalledWith(300.01, true);
    expect(campo.getAttribute('aria-invalid')).toBe('false');
    expect(campo.getAttribute('aria-describedby')).toBeNull();
    expect(campo.validity.valid).toBe(true);
    expect(screen.queryByText(AVISO_VALOR_INVALIDO)).toBeNull();
  });

  it.each([
    { caso: 'gives one notice, however many fields hold no amount', obrigatorio: false, avisos: [[AVISO_VALOR_INVALIDO, 'erro']] },
    { caso: 'leaves the word to an empty required field before them', obrigatorio: true, avisos: [] },
  ])('a form refused for its amounts $caso', async ({ obrigatorio, avisos }) => {
    const { avisar, enviar, usuario } = montarFormulario(
      <>
        <CampoMoeda aria-label="Primeiro" valor={1} aoMudar={() => {}} />
        <CampoMoeda aria-label="Segundo" valor={2} aoMudar={() => {}} />
      </>,
      obrigatorio,
    );
    for (const rotulo of ['Primeiro', 'Segundo']) {
      await usuario.click(screen.getByLabelText(rotulo));
      await usuario.keyboard('1,001');
    }
    await usuario.click(screen.getByRole('button', { name: 'Salvar' }));
    expect(enviar).not.toHaveBeenCalled();
    expect(avisar.mock.calls).toEqual(avisos);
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
