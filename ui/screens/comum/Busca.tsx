import { Search } from 'lucide-react';
import { ATALHOS, comAtalho } from './atalhos';

interface Props {
  valor: string;
  aoMudar: (texto: string) => void;
  placeholder?: string;
}

export function Busca({ valor, aoMudar, placeholder }: Props) {
  return (
    <div className="relative w-full max-w-md">
      <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-slate-400" />
      <input
        type="text"
        className="campo pl-9"
        value={valor}
        placeholder={placeholder}
        aria-label="Buscar"
        title={comAtalho('Buscar', 'buscar')}
        aria-keyshortcuts={ATALHOS.buscar.aria}
        onChange={(evento) => aoMudar(evento.target.value)}
      />
    </div>
  );
}
