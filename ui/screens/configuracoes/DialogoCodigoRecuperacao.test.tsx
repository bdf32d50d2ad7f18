// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { DialogoCodigoRecuperacao } from './DialogoCodigoRecuperacao';

vi.mock('../../data/banco', () => ({ registrarLog: vi.fn() }));

afterEach(cleanup);

function Aberto() {
  const [aberto, setAberto] = useState(true);
  return aberto ? <DialogoCodigoRecuperacao codigo="ABCD-EFGH-JKMN" aoFechar={() => setAberto(false)} /> : null;
}

function montar() {
  render(
    <ProvedorInterface>
      <Aberto />
    </ProvedorInterface>,
  );
  expect(screen.getByText('ABCD-EFGH-JKMN')).toBeTruthy();
}

describe('DialogoCodigoRecuperacao', () => {
  it('"Já anotei" closes it and says the password is set', () => {
    montar();
    fireEvent.click(screen.getByRole('button', { name: 'Já anotei' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('status').textContent).toBe('Senha definida. Ela será pedida ao abrir o Quintabel.');
  });

  it('Esc closes it without a notice', () => {
    montar();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByRole('status')).toBeNull();
  });
});
