import type { ReactNode } from 'react';
import logo from '../../assets/logo.svg';

interface Props {
  /** Maximum width of the column, in pixels. */
  largura?: number;
  children: ReactNode;
}

/** The frame of the screens shown before the application opens. */
export function PainelMarca({ largura = 672, children }: Props) {
  return (
    <main className="flex min-h-full items-center justify-center bg-linear-to-br from-slate-50 to-marca-50 p-8">
      <div className="w-full" style={{ maxWidth: largura }}>
        <div className="mb-6 flex items-center gap-3">
          <img src={logo} alt="" className="size-10" />
          <div>
            <div className="text-lg font-semibold text-slate-900">Quintabel</div>
            <div className="text-xs text-slate-500">Gestão para prestadores de serviço e pequenas lojas</div>
          </div>
        </div>
        <div className="cartao p-7 shadow-sm">{children}</div>
      </div>
    </main>
  );
}
