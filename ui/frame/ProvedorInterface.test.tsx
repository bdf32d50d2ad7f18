// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { registrarLog } from '../data/banco';
import { ProvedorInterface } from './ProvedorInterface';
import { useInterface, type Servicos } from '../screens/comum/servicos';

vi.mock('../data/banco', () => ({ registrarLog: vi.fn() }));

let servicos: Servicos;
function Captura() {
  servicos = useInterface();
  return null;
}

beforeEach(() => {
  vi.mocked(registrarLog).mockClear();
  render(
    <ProvedorInterface>
      <Captura />
    </ProvedorInterface>,
  );
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('tentar', () => {
  it('shows the success text and resolves true', async () => {
    let resultado: boolean | undefined;
    await act(async () => {
      resultado = await servicos.tentar(async () => {}, 'Cliente salvo.');
    });
    expect(resultado).toBe(true);
    expect(screen.getByRole('status').textContent).toBe('Cliente salvo.');
    expect(registrarLog).not.toHaveBeenCalled();
  });

  it.each([
    ['an error object', new Error('Cliente não encontrado.')],
    ['a plain text from the host', 'Cliente não encontrado.'],
  ])('shows %s as raised, logs it and resolves false', async (_, falha) => {
    let resultado: boolean | undefined;
    await act(async () => {
      resultado = await servicos.tentar(() => Promise.reject(falha), 'não deve aparecer');
    });
    expect(resultado).toBe(false);
    expect(screen.getByRole('alert').textContent).toBe('Cliente não encontrado.');
    expect(screen.queryByRole('status')).toBeNull();
    expect(registrarLog).toHaveBeenCalledWith('erro mostrado ao usuário: Cliente não encontrado.');
  });
});

describe('notices', () => {
  it('stack newest last and leave after 3 s (ok) and 7 s (erro)', () => {
    vi.useFakeTimers();
    act(() => {
      servicos.avisar('primeiro');
      servicos.avisar('segundo', 'erro');
    });
    expect(screen.getAllByText(/primeiro|segundo/).map((n) => n.textContent)).toEqual(['primeiro', 'segundo']);
    act(() => vi.advanceTimersByTime(3000));
    expect(screen.queryByText('primeiro')).toBeNull();
    expect(screen.getByText('segundo')).toBeTruthy();
    act(() => vi.advanceTimersByTime(4000));
    expect(screen.queryByText('segundo')).toBeNull();
  });
});

describe('notices when the provider goes away', () => {
  it('leave no removal pending, so nothing runs after the page is gone', () => {
    vi.useFakeTimers();
    act(() => {
      servicos.avisar('primeiro');
      servicos.avisar('segundo', 'erro');
    });
    expect(vi.getTimerCount()).toBe(2);
    cleanup();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('catcher of unhandled errors', () => {
  it('logs and shows an uncaught error', () => {
    act(() => {
      window.dispatchEvent(new ErrorEvent('error', { error: new Error('quebrou'), message: 'Uncaught Error: quebrou' }));
    });
    expect(screen.getByRole('alert').textContent).toBe('Erro: quebrou');
    expect(registrarLog).toHaveBeenCalledWith('ERRO não tratado: quebrou');
  });
});

describe('confirmar', () => {
  it('answers true from the focused action button and false on Esc', async () => {
    const pedido = { titulo: 'Excluir cliente', texto: 'Tem certeza?', acao: 'Excluir', perigo: true };
    let resposta!: Promise<boolean>;
    act(() => {
      resposta = servicos.confirmar(pedido);
    });
    const acao = screen.getByRole('button', { name: 'Excluir' });
    expect(document.activeElement).toBe(acao);
    fireEvent.click(acao);
    await expect(resposta).resolves.toBe(true);
    expect(screen.queryByRole('dialog')).toBeNull();

    act(() => {
      resposta = servicos.confirmar(pedido);
    });
    fireEvent.keyDown(window, { key: 'Escape' });
    await expect(resposta).resolves.toBe(false);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
