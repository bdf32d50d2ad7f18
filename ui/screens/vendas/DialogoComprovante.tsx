import { CircleCheck, MessageCircle, Printer } from 'lucide-react';
import { formatarMoeda } from '../../data/formatos';
import { gerarComprovante } from '../../documents/comprovante';
import { abrirDocumento, enviarWhatsApp } from '../../documents/entrega';
import { Modal } from '../comum/Modal';
import { useInterface } from '../comum/servicos';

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
    <Modal titulo="Recebimento" largura={448} aoFechar={aoFechar}>
      <div className="flex flex-col items-center gap-3 text-center">
        <CircleCheck size={48} strokeWidth={1.5} className="text-emerald-600" />
        <p className="font-semibold text-slate-900">Recebimento de {formatarMoeda(valor)} registrado</p>
        <p className="text-slate-600">Deseja entregar um comprovante ao cliente?</p>
        <div className="mt-2 flex flex-wrap justify-center gap-2">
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
          <button type="button" className="btn-primario" autoFocus onClick={aoFechar}>
            Concluir
          </button>
        </div>
      </div>
    </Modal>
  );
}
