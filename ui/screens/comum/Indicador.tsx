import type { ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';

/** Colours a figure may take: neutral, money in, money out, money still open. */
export type CorIndicador = 'slate-900' | 'emerald-700' | 'red-700' | 'amber-700';

/** Text class of each figure colour, shared by the screens that colour amounts the same way. */
export const CLASSES_COR: Record<CorIndicador, string> = {
  'slate-900': 'text-slate-900',
  'emerald-700': 'text-emerald-700',
  'red-700': 'text-red-700',
  'amber-700': 'text-amber-700',
};

interface Props {
  rotulo: ReactNode;
  /** Already formatted. */
  valor: string;
  detalhe?: ReactNode;
  cor?: CorIndicador;
  icone?: LucideIcon;
}

export function Indicador({ rotulo, valor, detalhe, cor = 'slate-900', icone: Icone }: Props) {
  return (
    <div className="cartao px-5 py-4">
      <div className="flex items-center justify-between gap-2">
        <span className="text-xs font-medium text-slate-500">{rotulo}</span>
        {Icone && <Icone size={16} className="text-slate-400" />}
      </div>
      <div className={`mt-1.5 text-xl font-semibold tabular-nums ${CLASSES_COR[cor]}`}>{valor}</div>
      {detalhe !== undefined && <div className="mt-0.5 text-xs text-slate-500">{detalhe}</div>}
    </div>
  );
}
