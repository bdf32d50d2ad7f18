// @vitest-environment jsdom
// Changing an installment refuses a value that is not an amount before anything is written.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AVISO_VALOR_INVALIDO } from '../../data/formatos';
import type { Parcela } from '../../data/tipos';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { alterarParcela } from '../../sales/detalhesVenda';
import { DialogoParcela } from './DialogoParcela';

vi.mock('../../sales/detalhesVenda', async (original) => {
  const modulo = await original<typeof import('../../sales/detalhesVenda')>();
  return { ...modulo, alterarParcela: vi.fn(() => Promise.resolve()) };
});

afterEach(() => {
  cleanup();
  vi.mocked(alterarParcela).mockClear();
});

const PARCELA: Parcela = {
  id: 7,
  venda_id: 3,
  numero: 2,
  valor: 300,
  data_vencimento: '2024-04-10',
  data_pagamento: null,
  status: 'pendente',
  pago: 0,
};

function abrir() {
  const aoSalvar = vi.fn();
  render(
    <ProvedorInterface>
      <DialogoParcela parcela={PARCELA} aoFechar={vi.fn()} aoSalvar={aoSalvar} />
    </ProvedorInterface>,
  );
  return { aoSalvar, usuario: userEvent.setup(), campo: screen.getByLabelText(/^Valor/) as HTMLInputElement };
}

describe('DialogoParcela', () => {
  it.each(['300,00100', '280,5a', '1.234'])('refuses %j with its sentence, by click and by Enter', async (digitado) => {
    const { aoSalvar, usuario, campo } = abrir();
    // Focused with the value selected: typing replaces it.
    await usuario.keyboard(digitado);
    expect(campo.value).toBe(digitado);
    await usuario.click(screen.getByRole('button', { name: 'Salvar' }));
    expect((await screen.findByRole('alert')).textContent).toBe(AVISO_VALOR_INVALIDO);
    await usuario.type(campo, '{Enter}');
    expect(screen.getAllByRole('alert')).toHaveLength(2);
    expect(alterarParcela).not.toHaveBeenCalled();
    expect(aoSalvar).not.toHaveBeenCalled();
  });

  it('saves an amount typed over the proposed one', async () => {
    const { aoSalvar, usuario } = abrir();
    await usuario.keyboard('280,50');
    await usuario.click(screen.getByRole('button', { name: 'Salvar' }));
    await vi.waitFor(() => expect(aoSalvar).toHaveBeenCalledTimes(1));
    expect(alterarParcela).toHaveBeenCalledWith(PARCELA, 280.5, '2024-04-10');
  });
});
