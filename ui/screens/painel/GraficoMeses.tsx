import { useState } from 'react';
import { formatarMoeda } from '../../data/formatos';
import { escala, MESES_NO_GRAFICO, rotuloDoMes, textoDoMes, type MesGrafico } from '../../sales/graficoMeses';

// The drawing is stretched to the card's width: bars and lines only, so nothing is
// distorted; every text is HTML laid over or beside it and stays sharp.
const LARGURA = MESES_NO_GRAFICO * 100;
const ALTURA = 240;
const BARRA = 30;

interface Props {
  /** The months shown, the current one last. */
  meses: readonly MesGrafico[];
}

export function GraficoMeses({ meses }: Props) {
  const [sobre, setSobre] = useState<number>();

  const { topo, passo } = escala(Math.max(...meses.flatMap((m) => [m.recebido, m.despesas])));
  const linhas = Array.from({ length: Math.round(topo / passo) + 1 }, (_, k) => k * passo);
  const altura = (valor: number) => (valor / topo) * ALTURA;
  const marcado = sobre === undefined ? undefined : meses[sobre];

  return (
    <figure className="cartao px-5 py-4" aria-labelledby="titulo-grafico-meses">
      <div className="mb-4 flex items-center justify-between gap-4">
        <h2 id="titulo-grafico-meses" className="titulo-secao">
          Últimos 12 meses
        </h2>
        <div className="flex items-center gap-4 text-xs text-slate-500" aria-hidden="true">
          <span className="flex items-center gap-1.5">
            <span className="size-2.5 rounded-sm bg-emerald-500" /> Recebido
          </span>
          <span className="flex items-center gap-1.5">
            <span className="size-2.5 rounded-sm bg-red-400" /> Despesas
          </span>
        </div>
      </div>

      <div className="flex gap-3" aria-hidden="true">
        <div className="relative h-48 w-28 shrink-0 text-right text-xs text-slate-500 tabular-nums">
          {linhas.map((valor) => (
            <span key={valor} className="absolute right-0 -translate-y-1/2" style={{ top: `${(1 - valor / topo) * 100}%` }}>
              {formatarMoeda(valor)}
            </span>
          ))}
        </div>
        <div className="relative min-w-0 flex-1" onMouseLeave={() => setSobre(undefined)}>
          <svg className="block h-48 w-full" viewBox={`0 0 ${LARGURA} ${ALTURA}`} preserveAspectRatio="none">
            {linhas.map((valor) => (
              <line
                key={valor}
                x1={0}
                x2={LARGURA}
                y1={ALTURA - altura(valor)}
                y2={ALTURA - altura(valor)}
                className={valor === 0 ? 'stroke-slate-300' : 'stroke-slate-100'}
                vectorEffect="non-scaling-stroke"
              />
            ))}
            {meses.map((m, i) => (
              <g key={m.mes} data-mes={m.mes} onMouseEnter={() => setSobre(i)}>
                <rect x={i * 100} y={0} width={100} height={ALTURA} className={i === sobre ? 'fill-slate-50' : 'fill-transparent'} />
                <rect x={i * 100 + 50 - BARRA - 2} y={ALTURA - altura(m.recebido)} width={BARRA} height={altura(m.recebido)} className="fill-emerald-500" />
                <rect x={i * 100 + 52} y={ALTURA - altura(m.despesas)} width={BARRA} height={altura(m.despesas)} className="fill-red-400" />
              </g>
            ))}
          </svg>
          {marcado && sobre !== undefined && (
            <div
              role="tooltip"
              className="pointer-events-none absolute top-2 z-10 rounded-md bg-slate-900 px-3 py-2 text-xs whitespace-nowrap text-white shadow-lg"
              style={
                sobre < MESES_NO_GRAFICO / 2
                  ? { left: `${((sobre + 1) / MESES_NO_GRAFICO) * 100}%` }
                  : { right: `${((MESES_NO_GRAFICO - sobre) / MESES_NO_GRAFICO) * 100}%` }
              }
            >
              {textoDoMes(marcado).map((linha, k) => (
                <div key={linha} className={k === 0 ? 'font-semibold' : 'tabular-nums'}>
                  {linha}
                </div>
              ))}
            </div>
          )}
          <div className="mt-2 grid grid-cols-12 text-center text-xs leading-tight text-slate-500">
            {meses.map((m, i) => (
              <span key={m.mes}>
                {m.nome}{' '}
                <span className="block text-slate-500">{i === 0 || m.mes.endsWith('-01') ? m.ano : '\u00a0'}</span>
              </span>
            ))}
          </div>
        </div>
      </div>

      <table className="sr-only">
        <caption>Recebido e despesas por mês, nos últimos 12 meses</caption>
        <thead>
          <tr>
            <th scope="col">Mês</th>
            <th scope="col">Recebido</th>
            <th scope="col">Despesas</th>
          </tr>
        </thead>
        <tbody>
          {meses.map((m) => (
            <tr key={m.mes}>
              <th scope="row">{rotuloDoMes(m)}</th>
              <td>{formatarMoeda(m.recebido)}</td>
              <td>{formatarMoeda(m.despesas)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </figure>
  );
}
