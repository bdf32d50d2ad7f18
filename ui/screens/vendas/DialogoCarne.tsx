import { Download, MessageCircle, NotebookText, Printer } from 'lucide-react';
import { formatarMoeda } from '../../data/formatos';
import { gerarCarne } from '../../documents/carne';
import { abrirDocumento, enviarWhatsApp, salvarComo } from '../../documents/entrega';
import { useInterface } from '../comum/servicos';
import { OfertaDeDocumento } from './OfertaDeDocumento';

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
    <OfertaDeDocumento
      titulo="Carnê de pagamento"
      largura={480}
      icone={<NotebookText size={48} strokeWidth={1.5} className="text-marca-600" />}
      destaque={`Venda nº ${vendaId}: ${quantas === 1 ? '1 parcela' : `${quantas} parcelas`} em aberto, ${formatarMoeda(falta)}`}
      pergunta="Deseja entregar o carnê ao cliente?"
      aoFechar={aoFechar}
    >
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
    </OfertaDeDocumento>
  );
}
