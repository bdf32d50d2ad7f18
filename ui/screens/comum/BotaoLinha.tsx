import type { LucideIcon } from 'lucide-react';

interface Props {
  icone: LucideIcon;
  /** Tooltip and accessible name. */
  titulo: string;
  aoClicar: () => void;
  /** Extra looks, such as the red hover of a delete button or the brand colour. */
  className?: string;
}

/** One of the icon buttons at the end of a list row. */
export function BotaoLinha({ icone: Icone, titulo, aoClicar, className }: Props) {
  return (
    <button
      type="button"
      className={className ? `btn-icone ${className}` : 'btn-icone'}
      title={titulo}
      aria-label={titulo}
      onClick={aoClicar}
    >
      <Icone size={16} />
    </button>
  );
}
