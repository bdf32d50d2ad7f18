import type { ReactNode } from 'react';

interface Props {
  rotulo: ReactNode;
  dica?: ReactNode;
  /** Placement in the surrounding grid, such as "col-span-2". */
  className?: string;
  children: ReactNode;
}

// A label element around the control, so a click on the text focuses it.
export function Campo({ rotulo, dica, className, children }: Props) {
  return (
    <label className={className ? `block ${className}` : 'block'}>
      <span className="rotulo">{rotulo}</span>
      {children}
      {dica !== undefined && <span className="mt-1 block text-xs text-slate-500">{dica}</span>}
    </label>
  );
}
