import type { ReactNode } from 'react';

interface Props {
  titulo: string;
  subtitulo?: ReactNode;
  /** Buttons shown on the right. */
  acoes?: ReactNode;
}

export function Cabecalho({ titulo, subtitulo, acoes }: Props) {
  return (
    <header className="flex flex-wrap items-center justify-between gap-4 border-b border-slate-200 bg-white px-8 py-5">
      <div className="min-w-0">
        <h1 tabIndex={-1} className="text-xl font-semibold text-slate-900 outline-none">{titulo}</h1>
        {subtitulo !== undefined && <p className="mt-0.5 text-slate-500">{subtitulo}</p>}
      </div>
      {acoes !== undefined && <div className="flex flex-wrap items-center gap-2">{acoes}</div>}
    </header>
  );
}
