import { somarDias } from '../data/formatos';

/** A small seeded generator (mulberry32): the same seed gives the same run. */
export function gerador(semente: number) {
  let estado = semente >>> 0;
  const proximo = (): number => {
    estado = (estado + 0x6d2b79f5) >>> 0;
    let t = estado;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const inteiro = (min: number, max: number) => min + Math.floor(proximo() * (max - min + 1));
  return {
    proximo,
    inteiro,
    /** Whole cents between the bounds, in reais. */
    centavos: (min: number, max: number) => inteiro(Math.round(min * 100), Math.round(max * 100)) / 100,
    escolher: <T>(lista: readonly T[]): T => lista[inteiro(0, lista.length - 1)],
    /** A real day of 2024 (a leap year), so that the ends of months and February 29 come up. */
    data: () => somarDias('2024-01-01', inteiro(0, 365)),
  };
}

export type Gerador = ReturnType<typeof gerador>;
