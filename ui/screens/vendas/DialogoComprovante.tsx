import { CircleCheck, MessageCircle, Printer } from 'lucide-react';
import { formatarMoeda } from '../../data/formatos';
import { gerarComprovante } from '../../documents/comprovante';
import { abrirDocumento, enviarWhatsApp } from '../../documents/entrega';
import { useInterface } from '../comum/servicos';
import { OfertaDeDocumento } from './OfertaDeDocumento';

interface Props {
  recebimentoId: number;
  /** The amount announced, as typed. */
  valor: number;
  aoFechar: () => void;
}

/**
 * Offered right after a receipt is recorded. A voucher that fails is reported
 * and the dialog stays: the receipt itself is already stored.
 */
export function DialogoComprovante({ recebimentoId, valor, aoFechar }: Props) {
  const { tentar } = useInterface();
  return (
    <OfertaDeDocumento
      titulo="Recebimento"
      largura={448}
      icone={<CircleCheck size={48} strokeWidth={1.5} className="text-emerald-600" />}
      destaque={`Recebimento de ${formatarMoeda(valor)} registrado`}
      pergunta="Deseja entregar um comprovante ao cliente?"
      aoFechar={aoFechar}
    >
      <button
        type="button"
        className="btn-secundario"
        onClick={() => void tentar(() => enviarWhatsApp(gerarComprovante(recebimentoId)))}
      >
        <MessageCircle size={16} /> WhatsApp
      </button>
      <button
        type="button"
        className="btn-secundario"
        onClick={() => void tentar(() => abrirDocumento(gerarComprovante(recebimentoId)))}
      >
        <Printer size={16} /> Imprimir comprovante
      </button>
    </OfertaDeDocumento>
  );
}
