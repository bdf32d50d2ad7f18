/** Rows read at a time; a list of up to this many rows is read whole with its count. */
export const LINHAS_POR_PAGINA = 150;

/** Where a run of rows starts and ends (exclusive) in a list's order. */
export interface Faixa {
  inicio: number;
  fim: number;
}

/**
 * A list kept in the database and read a page at a time as it scrolls: a shop's years of
 * sales would take seconds to read and hold whole, while the rows in view take milliseconds.
 */
export interface FontePaginada<T> {
  /** How many rows the list has in all. */
  quantidade: number;
  /** The first page, read with the count so the list is drawn at once. */
  primeiras: readonly T[];
  /** A run of rows in the list's order. */
  ler(faixa: Faixa): Promise<T[]>;
}

/** A list's heading (its counts and sums) with its rows, read a page at a time. */
export interface ListaPaginada<T, R> {
  resumo: R;
  fonte: FontePaginada<T>;
}

/**
 * Reads a list's heading and its first page together, so it is drawn after one round of
 * queries; `quantos` tells from the heading how many rows the table has.
 */
export async function abrirLista<T, R>(
  resumo: Promise<R>,
  quantos: (resumo: R) => number,
  ler: (faixa: Faixa) => Promise<T[]>,
): Promise<ListaPaginada<T, R>> {
  const [lido, primeiras] = await Promise.all([resumo, ler({ inicio: 0, fim: LINHAS_POR_PAGINA })]);
  return { resumo: lido, fonte: { quantidade: quantos(lido), primeiras, ler } };
}

/** The part of a list held in memory: the pages read so far and the ones on their way. */
export class PaginasLidas<T> {
  private readonly linhas: (T | undefined)[];
  private readonly pedidas = new Map<number, Promise<void>>();

  constructor(private readonly fonte: FontePaginada<T>) {
    this.linhas = new Array<T | undefined>(fonte.quantidade);
    fonte.primeiras.forEach((linha, i) => (this.linhas[i] = linha));
    if (fonte.primeiras.length > 0) this.pedidas.set(0, Promise.resolve());
  }

  /** Whether every row of the run is in memory. */
  completa({ inicio, fim }: Faixa): boolean {
    for (let i = inicio; i < fim; i++) if (this.linhas[i] === undefined) return false;
    return true;
  }

  /**
   * Reads the pages of the run not yet asked for and waits for those on their way. A page
   * that fails is forgotten, so the next scroll over it asks again, and the failure goes on.
   */
  async garantir({ inicio, fim }: Faixa): Promise<void> {
    const esperas: Promise<void>[] = [];
    for (let p = Math.floor(inicio / LINHAS_POR_PAGINA); p * LINHAS_POR_PAGINA < fim; p++) {
      let pedida = this.pedidas.get(p);
      if (!pedida) {
        const de = p * LINHAS_POR_PAGINA;
        pedida = this.fonte.ler({ inicio: de, fim: Math.min(de + LINHAS_POR_PAGINA, this.linhas.length) }).then(
          (lidas) => {
            for (let i = 0; i < lidas.length && de + i < this.linhas.length; i++) this.linhas[de + i] = lidas[i];
          },
          (erro: unknown) => {
            this.pedidas.delete(p);
            throw erro;
          },
        );
        this.pedidas.set(p, pedida);
      }
      esperas.push(pedida);
    }
    await Promise.all(esperas);
  }

  /**
   * The run of rows in memory that starts at the first one held within `faixa`, and where it
   * starts: rows still on their way stand as blank space before or after it.
   */
  trecho({ inicio, fim }: Faixa): { inicio: number; linhas: T[] } {
    let i = inicio;
    while (i < fim && this.linhas[i] === undefined) i++;
    const linhas: T[] = [];
    for (let k = i; k < fim; k++) {
      const linha = this.linhas[k];
      if (linha === undefined) break;
      linhas.push(linha);
    }
    return { inicio: i, linhas };
  }
}
