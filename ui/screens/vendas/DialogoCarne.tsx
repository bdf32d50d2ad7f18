import { Download, MessageCircle, NotebookText, Printer } from 'lucide-react';
import { formatarMoeda } from '../../data/formatos';
import { gerarCarne } from '../../documents/carne';
import { abrirDocumento, enviarWhatsApp, salvarComo } from '../../documents/entrega';
import { Modal } from '../comum/Modal';
import { useInterface } from '../comum/servicos';

interface Props {
  vendaId: number;
  /** Installments that get a slip, and what they still miss together. */
  quantas: number;
  falta: number;
  aoFechar: () => void;
}

/**
 * The booklet's delivery, asked for from the sale page or offered right after a sale in
 * installments is saved. A booklet that fails is reported and the dialog stays.
 */
export function DialogoCarne({ vendaId, quantas, falta, aoFechar }: Props) {
  const { tentar } = useInterface();
  return (
    <Modal titulo="Carnê de pagamento" largura={480} aoFechar={aoFechar}>
      <div className="flex flex-col items-center gap-3 text-center">
        <NotebookText size={48} strokeWidth={1.5} className="text-marca-600" />
        <p className="font-semibold text-slate-900">
          {`Venda nº ${vendaId}: ${quantas === 1 ? '1 parcela' : `${quantas} parcelas`} em aberto, ${formatarMoeda(falta)}`}
        </p>
        <p className="text-slate-600">Deseja entregar o carnê ao cliente?</p>
        <div className="mt-2 flex flex-wrap justify-center gap-2">
          <button
            type="button"
            className="btn-secundario"
            title="Salva o PDF e abre a conversa do cliente; arraste o arquivo para o WhatsApp"
            onClick={() => void tentar(() => enviarWhatsApp(gerarCarne(vendaId)))}
          >
            <MessageCircle size={16} /> WhatsApp
          </button>
          <button type="button" className="btn-secundario" onClick={() => void tentar(() => salvarComo(gerarCarne(vendaId)))}>
            <Download size={16} /> Salvar PDF
          </button>
          <button type="button" className="btn-secundario" onClick={() => void tentar(() => abrirDocumento(gerarCarne(vendaId)))}>
            <Printer size={16} /> Imprimir carnê
          </button>
          <button type="button" className="btn-primario" autoFocus onClick={aoFechar}>
            Concluir
          </button>
        </div>
      </div>
    </Modal>
  );
}
