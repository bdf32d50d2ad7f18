// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { useListaAtrasada } from './useListaAtrasada';

vi.mock('../../data/banco', () => ({ registrarLog: vi.fn() }));

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** A read whose answer the test gives, one per call, in any order. */
function leiturasControladas() {
  const pendentes: { filtro: string; responder: (linhas: string[]) => void; falhar: (erro: Error) => void }[] = [];
  const ler = vi.fn(
    (filtro: string) =>
      new Promise<string[]>((responder, falhar) => {
        pendentes.push({ filtro, responder, falhar });
      }),
  );
  return { ler, pendentes };
}

function Lista({ ler }: { ler: (filtro: string) => Promise<string[]> }) {
  const [filtro, setFiltro] = useState('');
  const { lista: linhas, recarregar } = useListaAtrasada(() => ler(filtro), [filtro]);
  return (
    <>
      <input aria-label="filtro" value={filtro} onChange={(evento) => setFiltro(evento.target.value)} />
      <button type="button" onClick={() => void recarregar()}>
        recarregar
      </button>
      <output>{linhas === undefined ? 'carregando' : linhas.join(',')}</output>
    </>
  );
}

function montar() {
  const controle = leiturasControladas();
  render(
    <ProvedorInterface>
      <Lista ler={controle.ler} />
    </ProvedorInterface>,
  );
  const digitar = (texto: string) => fireEvent.change(screen.getByLabelText('filtro'), { target: { value: texto } });
  const mostrado = () => screen.getByRole('status', { hidden: true }).textContent;
  return { ...controle, digitar, mostrado };
}

const esperar = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe('useListaAtrasada', () => {
  it('reads 120 ms after opening and after the last change; a change meanwhile cancels the pending read', async () => {
    const { ler, digitar } = montar();
    await esperar(119);
    expect(ler).not.toHaveBeenCalled();
    await esperar(1);
    expect(ler.mock.calls).toEqual([['']]);

    digitar('a');
    await esperar(100);
    digitar('ab');
    await esperar(100);
    digitar('abc');
    await esperar(119);
    expect(ler.mock.calls).toEqual([['']]);
    await esperar(1);
    expect(ler.mock.calls).toEqual([[''], ['abc']]);
  });

  it('shows the answer of the latest read when answers arrive out of order', async () => {
    const { pendentes, digitar, mostrado } = montar();
    await esperar(120);
    digitar('x');
    await esperar(120);
    expect(pendentes.map((p) => p.filtro)).toEqual(['', 'x']);
    await act(async () => pendentes[1].responder(['só x']));
    await act(async () => pendentes[0].responder(['tudo']));
    expect(mostrado()).toBe('só x');
  });

  it('a reload on demand reads at once and wins over a read still pending', async () => {
    const { pendentes, mostrado } = montar();
    await esperar(120);
    fireEvent.click(screen.getByRole('button', { name: 'recarregar' }));
    expect(pendentes).toHaveLength(2);
    await act(async () => pendentes[1].responder(['depois da exclusão']));
    await act(async () => pendentes[0].responder(['antes']));
    expect(mostrado()).toBe('depois da exclusão');
  });

  it('a failed read is reported as unhandled and leaves the rows shown', async () => {
    const { pendentes, digitar, mostrado } = montar();
    await esperar(120);
    await act(async () => pendentes[0].responder(['a', 'b']));
    digitar('z');
    await esperar(120);
    await act(async () => pendentes[1].falhar(new Error('no such table: despesas')));
    expect(screen.getByRole('alert').textContent).toBe('Erro: no such table: despesas');
    expect(mostrado()).toBe('a,b');
  });
});
