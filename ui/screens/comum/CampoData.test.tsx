// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AVISO_DATA_ANO_CURTO, AVISO_DATA_ANO_FORA, AVISO_DATA_FORMATO } from '../../data/dataDigitada';
import { hoje } from '../../data/formatos';
import { CampoData } from './CampoData';
import { Campo } from './Campo';
import { montarFormulario } from '../../testes/formularioRecusado';

afterEach(cleanup);

// A parent that keeps the reported date, as the screens do, between two plain fields.
function Formulario({ inicial, relatar }: { inicial: string; relatar: (data: string) => void }) {
  const [data, setData] = useState(inicial);
  return (
    <>
      <input aria-label="Antes" />
      <Campo rotulo="Vencimento">
        <CampoData
          valor={data}
          aoMudar={(nova) => {
            relatar(nova);
            setData(nova);
          }}
        />
      </Campo>
      <input aria-label="Depois" />
      <button type="button" onClick={() => setData('2024-12-25')}>
        mudar
      </button>
      <output>{data}</output>
    </>
  );
}

function montar(inicial = '2026-03-15') {
  const relatar = vi.fn<(data: string) => void>();
  render(<Formulario inicial={inicial} relatar={relatar} />);
  return { relatar, campo: screen.getByLabelText('Vencimento') as HTMLInputElement, usuario: userEvent.setup() };
}

const guardado = () => screen.getByRole('status').textContent;
const aviso = (campo: HTMLInputElement) => document.getElementById(campo.getAttribute('aria-describedby') ?? '')?.textContent;

describe('CampoData', () => {
  it('shows the date as dd/mm/aaaa, the label reaches the text field, and a click selects it whole', async () => {
    const { campo, usuario } = montar();
    expect([campo.type, campo.value, campo.placeholder]).toEqual(['text', '15/03/2026', 'dd/mm/aaaa']);
    await usuario.click(campo);
    expect([campo.selectionStart, campo.selectionEnd]).toEqual([0, 10]);
  });

  it.each([
    ['31032026', '31032026'],
    ['31/3/2026', '31/3/2026'],
    ['31-03-2026', '31-03-2026'],
    ['1/3/2026', '1/3/2026'],
  ])('%j typed over the date gives the form its YYYY-MM-DD once whole, and reads dd/mm/aaaa once left', async (digitado) => {
    const { relatar, campo, usuario } = montar();
    await usuario.click(campo);
    await usuario.keyboard(digitado);
    expect(campo.value).toBe(digitado);
    // Only the whole date was reported: no half of it reached the form.
    expect(relatar.mock.calls).toHaveLength(1);
    const esperado = relatar.mock.calls[0][0];
    expect(esperado).toMatch(/^2026-03-(31|01)$/);
    await usuario.tab();
    expect(campo.value).toBe(`${esperado.slice(8)}/03/2026`);
    expect(document.activeElement).toBe(screen.getByLabelText('Depois'));
  });

  it.each([
    ['31/02/2026', 'A data 31/02/2026 não existe.'],
    ['31/03/0026', AVISO_DATA_ANO_FORA],
    ['31/03/26', AVISO_DATA_ANO_CURTO],
    ['3103202', AVISO_DATA_FORMATO],
  ])('%j is no date: nothing reaches the form, and once left the field says why and keeps it', async (digitado, frase) => {
    const { relatar, campo, usuario } = montar();
    await usuario.click(campo);
    await usuario.keyboard(digitado);
    // Still typing: no red yet, but the form would already refuse it.
    expect(campo.getAttribute('aria-invalid')).toBe('false');
    expect(campo.validationMessage).toBe(frase);
    await usuario.tab();

    expect(relatar).not.toHaveBeenCalled();
    expect(guardado()).toBe('2026-03-15');
    expect(campo.value).toBe(digitado);
    expect(campo.getAttribute('aria-invalid')).toBe('true');
    expect(aviso(campo)).toBe(frase);

    await usuario.click(campo);
    await usuario.keyboard('28022026');
    expect(relatar).toHaveBeenLastCalledWith('2026-02-28');
    expect(campo.getAttribute('aria-invalid')).toBe('false');
    expect(campo.validity.valid).toBe(true);
    expect(screen.queryByText(frase)).toBeNull();
  });

  it('emptied, it reports no date and shows no refusal', async () => {
    const { relatar, campo, usuario } = montar();
    await usuario.clear(campo);
    expect(relatar).toHaveBeenLastCalledWith('');
    await usuario.tab();
    expect([campo.value, campo.getAttribute('aria-invalid')]).toEqual(['', 'false']);
  });

  it('the arrows move the part under the caret, carrying over the calendar, and keep that part selected', async () => {
    const { relatar, campo, usuario } = montar('2026-03-31');
    await usuario.click(campo);
    await usuario.keyboard('{ArrowUp}');
    expect([campo.value, relatar.mock.lastCall?.[0]]).toEqual(['01/04/2026', '2026-04-01']);
    expect([campo.selectionStart, campo.selectionEnd]).toEqual([0, 2]);
    await usuario.keyboard('{ArrowDown}{ArrowDown}');
    expect(campo.value).toBe('30/03/2026');

    campo.setSelectionRange(4, 4);
    await usuario.keyboard('{ArrowDown}');
    expect([campo.value, campo.selectionStart, campo.selectionEnd]).toEqual(['28/02/2026', 3, 5]);
    campo.setSelectionRange(8, 8);
    await usuario.keyboard('{ArrowUp}');
    expect([campo.value, campo.selectionStart, campo.selectionEnd]).toEqual(['28/02/2027', 6, 10]);
    expect(guardado()).toBe('2027-02-28');
  });

  it('the arrows start an empty field at today, and leave text that is no date alone', async () => {
    const { relatar, campo, usuario } = montar('');
    await usuario.click(campo);
    await usuario.keyboard('{ArrowUp}');
    expect(relatar).toHaveBeenLastCalledWith(hoje());
    await usuario.clear(campo);
    await usuario.keyboard('31/02/2026{ArrowUp}');
    expect(campo.value).toBe('31/02/2026');
  });

  it('the calendar opens on the field’s month, walks by keys, and the day picked fills the field and gives the focus back', async () => {
    const { relatar, campo, usuario } = montar('2026-03-15');
    await usuario.click(screen.getByRole('button', { name: 'Abrir calendário' }));
    const calendario = screen.getByRole('dialog', { name: 'Calendário' });
    expect(within(calendario).getByText('Março de 2026')).toBeTruthy();
    const marcado = within(calendario).getByRole('button', { pressed: true });
    expect(marcado.getAttribute('aria-label')).toBe('15 de março de 2026, domingo');
    expect(document.activeElement).toBe(marcado);

    await usuario.keyboard('{ArrowRight}{ArrowDown}');
    expect(document.activeElement?.getAttribute('aria-label')).toBe('23 de março de 2026, segunda-feira');
    await usuario.keyboard('{PageDown}');
    expect(within(calendario).getByText('Abril de 2026')).toBeTruthy();
    await usuario.keyboard('{Enter}');

    expect(screen.queryByRole('dialog')).toBeNull();
    expect(relatar).toHaveBeenLastCalledWith('2026-04-23');
    expect(campo.value).toBe('23/04/2026');
    expect(document.activeElement).toBe(campo);
  });

  it('the calendar’s month buttons and a click on a day', async () => {
    const { relatar, campo, usuario } = montar('2026-01-10');
    await usuario.click(screen.getByRole('button', { name: 'Abrir calendário' }));
    await usuario.click(screen.getByRole('button', { name: 'Mês anterior' }));
    expect(screen.getByText('Dezembro de 2025')).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: 'Próximo mês' }));
    await usuario.click(screen.getByRole('button', { name: 'Próximo mês' }));
    await usuario.click(screen.getByRole('button', { name: '28 de fevereiro de 2026, sábado' }));
    expect(relatar).toHaveBeenLastCalledWith('2026-02-28');
    expect([campo.value, document.activeElement]).toEqual(['28/02/2026', campo]);
  });

  it('Alt+↓ opens the calendar from the keyboard; Esc closes only it and gives the focus back', async () => {
    const { relatar, campo, usuario } = montar();
    const naJanela = vi.fn();
    window.addEventListener('keydown', naJanela);
    try {
      await usuario.click(campo);
      await usuario.keyboard('{Alt>}{ArrowDown}{/Alt}');
      expect(screen.getByRole('dialog', { name: 'Calendário' })).toBeTruthy();
      naJanela.mockClear();
      await usuario.keyboard('{Escape}');
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(document.activeElement).toBe(campo);
      // A dialog around the field listens on the window for Esc; it must not hear this one.
      expect(naJanela).not.toHaveBeenCalled();
      expect(relatar).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener('keydown', naJanela);
    }
  });

  it('the calendar closes when the focus leaves it', async () => {
    const { usuario } = montar();
    await usuario.click(screen.getByRole('button', { name: 'Abrir calendário' }));
    await usuario.click(screen.getByLabelText('Depois'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('Tab stops once, on the text: the calendar button is no stop of its own', async () => {
    const { campo, usuario } = montar();
    await usuario.click(screen.getByLabelText('Antes'));
    await usuario.tab();
    expect(document.activeElement).toBe(campo);
    await usuario.tab();
    expect(document.activeElement).toBe(screen.getByLabelText('Depois'));
  });

  it('follows outside changes only while it does not have the focus', async () => {
    const { campo, usuario } = montar();
    const botao = screen.getByRole('button', { name: 'mudar' });
    await usuario.click(botao);
    expect(campo.value).toBe('25/12/2024');

    await usuario.click(campo);
    await usuario.keyboard('3103');
    act(() => botao.click());
    expect(campo.value).toBe('3103');
  });

  it.each([
    { caso: 'gives one notice with the date’s own sentence', obrigatorio: false, avisos: [['A data 31/02/2026 não existe.', 'erro']] },
    { caso: 'leaves the word to an empty required field before it', obrigatorio: true, avisos: [] },
  ])('a form refused for a date $caso', async ({ obrigatorio, avisos }) => {
    const { avisar, enviar, usuario } = montarFormulario(
      <CampoData aria-label="Data" required valor="2026-03-15" aoMudar={() => {}} />,
      obrigatorio,
    );
    await usuario.click(screen.getByLabelText('Data'));
    await usuario.keyboard('31/02/2026');
    await usuario.click(screen.getByRole('button', { name: 'Salvar' }));
    expect(enviar).not.toHaveBeenCalled();
    expect(avisar.mock.calls).toEqual(avisos);
    expect(screen.getByLabelText('Data').getAttribute('aria-invalid')).toBe('true');
  });
});
