import { useRef, useState } from 'react';
import { arredondar, formatarMoeda, hoje } from '../../data/formatos';
import { Campo } from '../comum/Campo';
import { CampoMoeda } from '../comum/CampoMoeda';
import { Modal } from '../comum/Modal';
import { useInterface } from '../comum/servicos';
import { calcularRecebimentoDeParcela } from '../../sales/calculoRecebimento';
import { CamposRecebimento } from './CamposRecebimento';
import { DialogoComprovante } from './DialogoComprovante';
import { registrarRecebimento } from '../../sales/recebimentos';

interface Props {
  /** The installment, as read from parcelas_saldo. */
  parcela: { id: number; numero: number; valor: number; pago: number };
  /** How many installments its sale has, for the title. */
  totalParcelas: number;
  /** The sale's client. */
  clienteId: number;
  /** The means proposed: the sale's own. */
  meioPadrao: string;
  /** Left without a receipt. */
  aoFechar: () => void;
  /** Closed after a receipt was recorded. */
  aoSalvar: () => void;
}

/** Receives one installment, whole or in part, then offers the voucher. */
export function DialogoReceberParcela({ parcela, totalParcelas, clienteId, meioPadrao, aoFechar, aoSalvar }: Props) {
  const { tentar, avisar } = useInterface();
  const [valor, setValor] = useState(() => arredondar(parcela.valor - parcela.pago));
  const [valorValido, setValorValido] = useState(true);
  const [data, setData] = useState(hoje);
  const [meio, setMeio] = useState(meioPadrao);
  const [observacao, setObservacao] = useState('');
  const [gravando, setGravando] = useState(false);
  // Read by handlers that may run before the disabled state is drawn: a second
  // click, or an Esc pressed right after the confirmation.
  const gravandoAgora = useRef(false);
  const [recebimentoId, setRecebimentoId] = useState<number>();

  const { falta, acimaDoDevido, restante, podeConfirmar, recusa } = calcularRecebimentoDeParcela(parcela, valor, valorValido);

  // Leaving while the receipt is recorded would let it be stored behind a caller
  // that still shows the installment open, and no voucher would be offered.
  const fechar = () => {
    if (!gravandoAgora.current) aoFechar();
  };

  if (recebimentoId !== undefined) {
    return <DialogoComprovante recebimentoId={recebimentoId} valor={valor} aoFechar={aoSalvar} />;
  }

  const confirmar = async () => {
    if (recusa) {
      avisar(recusa, 'erro');
      return;
    }
    // A second click while the first one records would record a second receipt.
    if (!podeConfirmar || gravandoAgora.current) return;
    gravandoAgora.current = true;
    setGravando(true);
    let id = 0;
    const gravou = await tentar(async () => {
      id = await registrarRecebimento({
        clienteId,
        data,
        meio,
        observacao,
        alocacoes: [{ parcelaId: parcela.id, valor }],
      });
    });
    if (gravou) {
      // Still closed to Esc until the voucher offer replaces the form: only its
      // close may end the dialog now, telling the caller through aoSalvar.
      setRecebimentoId(id);
      return;
    }
    gravandoAgora.current = false;
    setGravando(false);
  };

  return (
    <Modal
      titulo={`Receber parcela ${parcela.numero}/${totalParcelas}`}
      largura={448}
      aoFechar={fechar}
      fechamentoBloqueado={gravando}
    >
      <form
        className="space-y-4"
        onSubmit={(evento) => {
          evento.preventDefault();
          void confirmar();
        }}
      >
        <div className="grid grid-cols-3 gap-2 rounded-md bg-slate-50 p-3 text-center tabular-nums">
          <div>
            <div className="text-xs text-slate-500">Parcela</div>
            <div className="text-slate-900">{formatarMoeda(parcela.valor)}</div>
          </div>
          <div>
            <div className="text-xs text-slate-500">Já pago</div>
            <div className="text-emerald-700">{formatarMoeda(parcela.pago)}</div>
          </div>
          <div>
            <div className="text-xs text-slate-500">Falta</div>
            <div className="font-semibold text-slate-900">{formatarMoeda(falta)}</div>
          </div>
        </div>
        <Campo rotulo="Valor recebido" dica="Pode ser menor que o valor que falta (pagamento parcial).">
          <CampoMoeda
            valor={valor}
            aoMudar={(novo, valido) => {
              setValor(novo);
              setValorValido(valido);
            }}
            autoFocus
          />
        </Campo>
        {acimaDoDevido && (
          <p className="text-xs text-red-600">O valor máximo para esta parcela é {formatarMoeda(falta)}.</p>
        )}
        {restante !== undefined && (
          <p className="rounded-md border border-sky-200 bg-sky-50 px-3 py-2 text-xs text-sky-800">
            Pagamento parcial: depois dele ainda faltarão {formatarMoeda(restante)} nesta parcela.
          </p>
        )}
        <CamposRecebimento
          data={data}
          aoMudarData={setData}
          meio={meio}
          aoMudarMeio={setMeio}
          observacao={observacao}
          aoMudarObservacao={setObservacao}
        />
        <div className="flex justify-end gap-2 pt-2">
          <button type="button" className="btn-secundario" disabled={gravando} onClick={fechar}>
            Cancelar
          </button>
          {/* Text that is no amount is refused with its sentence, not by a silent disabled button. */}
          <button type="submit" className="btn-primario" disabled={(!podeConfirmar && !recusa) || gravando}>
            Confirmar recebimento
          </button>
        </div>
      </form>
    </Modal>
  );
}
