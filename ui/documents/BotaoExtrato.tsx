import { FileText } from 'lucide-react';
import { useInterface } from '../frame/servicos';
import { abrirDocumento } from './entrega';
import { gerarExtrato } from './extratoPdf';

/** The row button that opens the client's statement. */
export function BotaoExtrato({ clienteId }: { clienteId: number }) {
  const { tentar } = useInterface();
  return (
    <button
      type="button"
      className="btn-icone"
      title="Extrato do cliente"
      aria-label="Extrato do cliente"
      onClick={() => void tentar(() => abrirDocumento(gerarExtrato(clienteId)))}
    >
      <FileText size={16} />
    </button>
  );
}
