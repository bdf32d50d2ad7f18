import { describe, expect, it } from 'vitest';
import { abrirLista, LINHAS_POR_PAGINA, PaginasLidas, type Faixa, type FontePaginada } from './fontePaginada';

const N = LINHAS_POR_PAGINA;

/** A list of `quantidade` numbered rows whose reads are recorded and answered by the test. */
function lista(quantidade: number) {
  const pedidos: { faixa: Faixa; responder: () => void; falhar: (erro: Error) => void }[] = [];
  const ler = (faixa: Faixa) =>
    new Promise<number[]>((aceitar, recusar) => {
      const linhas = Array.from({ length: Math.min(faixa.fim, quantidade) - faixa.inicio }, (_, i) => faixa.inicio + i);
      pedidos.push({ faixa, responder: () => aceitar(linhas), falhar: recusar });
    });
  const fonte: FontePaginada<number> = { quantidade, primeiras: Array.from({ length: Math.min(N, quantidade) }, (_, i) => i), ler };
  return { fonte, pedidos };
}

describe('pages of a long list', () => {
  it('opens with the heading and the first page read together, the count taken from the heading', async () => {
    const { fonte, pedidos } = lista(1000);
    const aberta = abrirLista(Promise.resolve({ todos: 1200, mostrados: 1000 }), (r) => r.mostrados, fonte.ler);
    expect(pedidos.map((p) => p.faixa)).toEqual([{ inicio: 0, fim: N }]);
    pedidos[0].responder();
    const { resumo, fonte: aberto } = await aberta;
    expect(resumo).toEqual({ todos: 1200, mostrados: 1000 });
    expect(aberto).toMatchObject({ quantidade: 1000, primeiras: fonte.primeiras });
  });

  it('asks once for each page under a window, waits for a page already asked for, and never asks for the first', async () => {
    const { fonte, pedidos } = lista(1000);
    const paginas = new PaginasLidas(fonte);
    expect(paginas.completa({ inicio: 0, fim: N })).toBe(true);

    const primeira = paginas.garantir({ inicio: N - 10, fim: 2 * N + 10 });
    const segunda = paginas.garantir({ inicio: 2 * N, fim: 2 * N + 5 });
    expect(pedidos.map((p) => p.faixa)).toEqual([
      { inicio: N, fim: 2 * N },
      { inicio: 2 * N, fim: 3 * N },
    ]);
    expect(paginas.completa({ inicio: N - 10, fim: N + 1 })).toBe(false);

    pedidos[1].responder();
    await segunda;
    // Rows on their way stand before the run that is held.
    expect(paginas.trecho({ inicio: N - 10, fim: 2 * N + 10 })).toEqual({
      inicio: N - 10,
      linhas: Array.from({ length: 10 }, (_, i) => N - 10 + i),
    });
    expect(paginas.trecho({ inicio: N + 5, fim: 2 * N + 3 })).toEqual({ inicio: 2 * N, linhas: [2 * N, 2 * N + 1, 2 * N + 2] });

    pedidos[0].responder();
    await primeira;
    expect(paginas.completa({ inicio: N - 10, fim: 2 * N + 10 })).toBe(true);
    expect(paginas.trecho({ inicio: N - 2, fim: N + 2 }).linhas).toEqual([N - 2, N - 1, N, N + 1]);
  });

  it('the last page ends with the list', async () => {
    const { fonte, pedidos } = lista(N + 7);
    const paginas = new PaginasLidas(fonte);
    const espera = paginas.garantir({ inicio: N, fim: N + 7 });
    expect(pedidos[0].faixa).toEqual({ inicio: N, fim: N + 7 });
    pedidos[0].responder();
    await espera;
    expect(paginas.trecho({ inicio: 0, fim: N + 7 }).linhas).toHaveLength(N + 7);
  });

  it('a page that fails is asked for again by the next window over it, and its failure goes on', async () => {
    const { fonte, pedidos } = lista(1000);
    const paginas = new PaginasLidas(fonte);
    const espera = paginas.garantir({ inicio: 3 * N, fim: 3 * N + 10 });
    pedidos[0].falhar(new Error('database is locked'));
    await expect(espera).rejects.toThrow('database is locked');
    expect(paginas.trecho({ inicio: 3 * N, fim: 3 * N + 10 }).linhas).toEqual([]);

    const outra = paginas.garantir({ inicio: 3 * N, fim: 3 * N + 10 });
    expect(pedidos).toHaveLength(2);
    pedidos[1].responder();
    await outra;
    expect(paginas.completa({ inicio: 3 * N, fim: 3 * N + 10 })).toBe(true);
  });
});
