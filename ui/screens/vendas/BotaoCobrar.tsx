import { MessageCircleWarning } from 'lucide-react';
import { useInterface } from '../comum/servicos';

/** The row button that opens WhatsApp with the reminder of what the client has overdue. */
export function BotaoCobrar({ clienteId }: { clienteId: number }) {
  const { tentar } = useInterface();
  return (
    <button
      type="button"
      className="btn-icone hover:text-emerald-700"
      title="Cobrar pelo WhatsApp"
      aria-label="Cobrar pelo WhatsApp"
      onClick={(evento) => {
        // Rows open their sale on a click; the reminder is not a click on the row.
        evento.stopPropagation();
        // The Pix code's library is read on the first reminder: the dashboard that shows this
        // button at the start would otherwise wait for it.
        void tentar(async () => (await import('../../documents/cobrarWhatsApp')).cobrarPeloWhatsApp(clienteId));
      }}
    >
      <MessageCircleWarning size={16} />
    </button>
  );
}
