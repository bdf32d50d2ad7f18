import type { ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';

interface Props {
  icone: LucideIcon;
  texto: ReactNode;
  children?: ReactNode;
}

export function Vazio({ icone: Icone, texto, children }: Props) {
  return (
    <div className="flex flex-col items-center gap-3 px-6 py-16 text-center text-slate-500">
      <div className="flex size-11 items-center justify-center rounded-full bg-slate-100 text-slate-400">
        <Icone size={20} />
      </div>
      <p>{texto}</p>
      {children}
    </div>
  );
}
