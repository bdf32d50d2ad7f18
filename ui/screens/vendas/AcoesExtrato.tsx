import { Download, FileText, MessageCircle } from 'lucide-react';
import { useInterface } from '../comum/servicos';
import { abrirDocumento, enviarWhatsApp, salvarComo } from '../../documents/entrega';
import { gerarExtrato } from '../../documents/extratoPdf';

/** The client statement opened, saved or sent like the other documents. */
export function AcoesExtrato({ clienteId }: { clienteId: number }) {
  const { tentar } = useInterface();
  return (
    <>
      <button
        type="button"
        className="btn-secundario"
        title="Salva o extrato e abre a conversa do cliente; arraste o arquivo para o WhatsApp"
        onClick={() => void tentar(() => enviarWhatsApp(gerarExtrato(clienteId)))}
      >
        <MessageCircle size={16} /> Enviar extrato
      </button>
      <button type="button" className="btn-secundario" onClick={() => void tentar(() => salvarComo(gerarExtrato(clienteId)))}>
        <Download size={16} /> Salvar extrato
      </button>
      <button type="button" className="btn-secundario" onClick={() => void tentar(() => abrirDocumento(gerarExtrato(clienteId)))}>
        <FileText size={16} /> Extrato do cliente
      </button>
    </>
  );
}
