// The dashboard's reads of one day. The start begins them as soon as it knows the dashboard
// comes next, so they run while the frame and the dashboard are drawn; the dashboard takes
// them once, and reads anew on any later visit or another day.

import { lerEmpresa } from '../data/banco';
import type { Empresa } from '../data/tipos';
import { lerMeses, type MesGrafico } from './graficoMeses';
import { lerParcelasAVencer, lerParcelasVencidas, lerResumoDoMes, type LinhaPainel, type ResumoMes } from './painel';

export interface LeiturasDoPainel {
  empresa: Promise<Empresa | undefined>;
  resumo: Promise<ResumoMes | undefined>;
  vencidas: Promise<LinhaPainel[]>;
  aVencer: Promise<LinhaPainel[]>;
  meses: Promise<MesGrafico[]>;
}

let antecipadas: { dia: string; leituras: LeiturasDoPainel } | undefined;

function ler(dia: string): LeiturasDoPainel {
  return {
    empresa: lerEmpresa(),
    resumo: lerResumoDoMes(dia),
    vencidas: lerParcelasVencidas(dia),
    aVencer: lerParcelasAVencer(dia),
    meses: lerMeses(dia),
  };
}

/** Starts the reads of the dashboard of `dia` for the dashboard to take. */
export function anteciparPainel(dia: string): void {
  const leituras = ler(dia);
  // A failure waits for the dashboard, which reports it as it reports its own reads'.
  for (const leitura of Object.values(leituras)) (leitura as Promise<unknown>).catch(() => undefined);
  antecipadas = { dia, leituras };
}

/** The reads started for `dia`, taken once; new reads when none were started for that day. */
export function leiturasDoPainel(dia: string): LeiturasDoPainel {
  const guardadas = antecipadas;
  antecipadas = undefined;
  return guardadas?.dia === dia ? guardadas.leituras : ler(dia);
}
