import { Modal } from '../screens/comum/Modal';
import type { PedidoConfirmacao } from '../data/interacao';

interface Props {
  pedido: PedidoConfirmacao;
  responder: (sim: boolean) => void;
}

export function DialogoConfirmacao({ pedido, responder }: Props) {
  return (
    <Modal titulo={pedido.titulo} largura={448} aoFechar={() => responder(false)}>
      <p className="text-slate-600">{pedido.texto}</p>
      <div className="mt-6 flex justify-end gap-2">
        <button type="button" className="btn-secundario" onClick={() => responder(false)}>
          Cancelar
        </button>
        <button
          type="button"
          autoFocus
          className={pedido.perigo ? 'btn-perigo-cheio' : 'btn-primario'}
          onClick={() => responder(true)}
        >
          {pedido.acao}
        </button>
      </div>
    </Modal>
  );
}
