import { FileText } from 'lucide-react';
import { useInterface } from '../comum/servicos';
import { abrirDocumento } from '../../documents/entrega';
import { gerarExtrato } from '../../documents/extratoPdf';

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
