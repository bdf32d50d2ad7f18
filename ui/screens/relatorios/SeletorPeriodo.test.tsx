// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { Periodo } from '../../documents/periodo';
import { digitarData } from '../../testes/digitarData';
import { SeletorPeriodo } from './SeletorPeriodo';

afterEach(cleanup);

function Pagina() {
  const [periodo, setPeriodo] = useState<Periodo>({ inicio: '', fim: '' });
  return (
    <>
      <SeletorPeriodo valor={periodo} aoMudar={setPeriodo} padrao="tudo" />
      <output>{`${periodo.inicio}..${periodo.fim}`}</output>
    </>
  );
}

describe('SeletorPeriodo', () => {
  it('shows the open ends of "Todo o período" as empty fields, and an emptied field opens its end again', async () => {
    const usuario = userEvent.setup();
    render(<Pagina />);
    const periodo = () => screen.getByRole('status').textContent;
    expect(periodo()).toBe('0000-01-01..9999-12-31');

    await usuario.selectOptions(screen.getByLabelText('Período'), 'Personalizado');
    const de = screen.getByLabelText<HTMLInputElement>('De');
    const ate = screen.getByLabelText<HTMLInputElement>('Até');
    expect([de.value, ate.value]).toEqual(['', '']);

    await digitarData(usuario, de, '01/03/2025');
    expect(periodo()).toBe('2025-03-01..9999-12-31');
    await digitarData(usuario, ate, '31032025');
    expect(periodo()).toBe('2025-03-01..2025-03-31');
    await digitarData(usuario, de, '');
    await digitarData(usuario, ate, '');
    expect(periodo()).toBe('0000-01-01..9999-12-31');
    await usuario.tab();
    expect([de.value, ate.value, de.getAttribute('aria-invalid'), ate.getAttribute('aria-invalid')]).toEqual(['', '', 'false', 'false']);
  });
});
