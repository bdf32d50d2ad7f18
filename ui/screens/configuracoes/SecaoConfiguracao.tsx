import type { ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';

interface Props {
  icone: LucideIcon;
  titulo: string;
  descricao?: string;
  children: ReactNode;
}

/** One card of the settings page: what it is about on the left, its controls on the right. */
export function SecaoConfiguracao({ icone: Icone, titulo, descricao, children }: Props) {
  return (
    <section className="cartao grid grid-cols-3 gap-8 p-6" aria-label={titulo}>
      <div>
        <h2 className="font-semibold text-slate-900">
          <Icone size={16} className="inline-block align-[-3px] text-marca-600" /> {titulo}
        </h2>
        {descricao !== undefined && <p className="mt-1 text-slate-500">{descricao}</p>}
      </div>
      <div className="col-span-2 min-w-0">{children}</div>
    </section>
  );
}
