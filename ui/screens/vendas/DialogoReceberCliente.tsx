import { useEffect, useRef, useState } from 'react';
import { CircleCheck } from 'lucide-react';
import { arredondar, formatarData, formatarMoeda, hoje } from '../../data/formatos';
import { Campo } from '../comum/Campo';
import { CampoMoeda } from '../comum/CampoMoeda';
import { Modal } from '../comum/Modal';
import { relatarNaoTratado } from '../comum/relatarNaoTratado';
import { useInterface } from '../comum/servicos';
import { calcularRecebimentoDeCliente } from '../../sales/calculoRecebimento';
import { CamposRecebimento } from './CamposRecebimento';
import { DialogoComprovante } from './DialogoComprovante';
import { EPSILON } from '../../sales/parcelas';
import {
  parcelasAbertasDoCliente,
  receberDoCliente,
  recebimentosDoCliente,
  type ParcelaAberta,
  type RecebimentoDoCliente,
} from '../../sales/recebimentos';

interface Props {
  clienteId: number;
  /** The client's name, for the texts. */
  nome: string;
  /** Left without a receipt. */
  aoFechar: () => void;
  /** Closed after a receipt was recorded. */
  aoSalvar: () => void;
}

/**
 * Receives an amount from a client and shows, before it is confirmed, how it
 * will be set off against the open installments, oldest first.
 */
export function DialogoReceberCliente({ clienteId, nome, aoFechar, aoSalvar }: Props) {
  const { tentar, avisar } = useInterface();
  const [dia] = useState(hoje);
  const [abertas, setAbertas] = useState<ParcelaAberta[]>();
  const [ultimos, setUltimos] = useState<RecebimentoDoCliente[]>([]);
  const [valor, setValor] = useState(0);
  const [valorValido, setValorValido] = useState(true);
  const [data, setData] = useState(dia);
  const [meio, setMeio] = useState('Dinheiro');
  const [observacao, setObservacao] = useState('');
  const [gravando, setGravando] = useState(false);
  // Read by handlers that may run before the disabled state is drawn: a second
  // click, or an Esc pressed right after the confirmation.
  const gravandoAgora = useRef(false);
  const [recebimentoId, setRecebimentoId] = useState<number>();

  useEffect(() => {
    let vigente = true;
    // Not this dialog's to handle: a failed read is reported like any other that
    // nobody caught, and the dialog stays empty.
    parcelasAbertasDoCliente(clienteId).then(
      (lidas) => {
        if (vigente) setAbertas(lidas);
      },
      (erro: unknown) => relatarNaoTratado(erro, avisar),
    );
    recebimentosDoCliente(clienteId, 5).then(
      (lidos) => {
        if (vigente) setUltimos(lidos);
      },
      (erro: unknown) => relatarNaoTratado(erro, avisar),
    );
    return () => {
      vigente = false;
    };
  }, [clienteId, avisar]);

  if (recebimentoId !== undefined) {
    return <DialogoComprovante recebimentoId={recebimentoId} valor={valor} aoFechar={aoSalvar} />;
  }

  const calculo = abertas && calcularRecebimentoDeCliente(abertas, valor, dia, valorValido);

  // Leaving while the receipt is recorded would let it be stored behind a caller
  // that still shows the old balance, and no voucher would be offered.
  const fechar = () => {
    if (!gravandoAgora.current) aoFechar();
  };

  // The buttons that fill in an amount replace whatever text was there.
  const preencher = (novo: number) => {
    setValor(novo);
    setValorValido(true);
  };

  const confirmar = async () => {
    if (calculo?.recusa) {
      avisar(calculo.recusa, 'erro');
      return;
    }
    // A second click while the first one records would record a second receipt.
    if (!calculo?.podeConfirmar || gravandoAgora.current) return;
    gravandoAgora.current = true;
    setGravando(true);
    let id = 0;
    const gravou = await tentar(async () => {
      id = await receberDoCliente({ clienteId, valor, data, meio, observacao });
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
    <Modal titulo={`Receber de ${nome}`} largura={896} aoFechar={fechar} fechamentoBloqueado={gravando}>
      {abertas &&
        calculo &&
        (calculo.saldo <= 0 ? (
          <div className="flex flex-col items-center gap-3 py-6 text-center text-slate-600">
            <CircleCheck size={40} strokeWidth={1.5} className="text-emerald-600" />
            <p>{nome} não tem valores em aberto.</p>
          </div>
        ) : (
          <form
            className="grid grid-cols-5 gap-6"
            onSubmit={(evento) => {
              evento.preventDefault();
              void confirmar();
            }}
          >
            <div className="col-span-2 space-y-4">
              <div className="grid grid-cols-2 gap-2 rounded-md bg-slate-50 p-3 tabular-nums">
                <div>
                  <div className="text-xs text-slate-500">Saldo devedor</div>
                  <div className="font-semibold text-slate-900">{formatarMoeda(calculo.saldo)}</div>
                </div>
                <div>
                  <div className="text-xs text-slate-500">Vencido</div>
                  <div className={`font-semibold ${calculo.vencido > 0 ? 'text-red-600' : 'text-slate-500'}`}>
                    {formatarMoeda(calculo.vencido)}
                  </div>
                </div>
              </div>
              <Campo rotulo="Valor recebido">
                <CampoMoeda
                  valor={valor}
                  aoMudar={(novo, valido) => {
                    setValor(novo);
                    setValorValido(valido);
                  }}
                  placeholder="0,00"
                  autoFocus
                />
              </Campo>
              <div className="flex gap-2">
                {calculo.vencido > 0 && calculo.vencido < calculo.saldo && (
                  <button
                    type="button"
                    className="btn-secundario px-2.5 py-1 text-xs"
                    onClick={() => preencher(calculo.vencido)}
                  >
                    Só o vencido
                  </button>
                )}
                <button
                  type="button"
                  className="btn-secundario px-2.5 py-1 text-xs"
                  onClick={() => preencher(calculo.saldo)}
                >
                  Quitar tudo
                </button>
              </div>
              {calculo.erro && <p className="text-xs text-red-600">{calculo.erro}</p>}
              <CamposRecebimento
                data={data}
                aoMudarData={setData}
                meio={meio}
                aoMudarMeio={setMeio}
                observacao={observacao}
                aoMudarObservacao={setObservacao}
              />
            </div>
            <div className="col-span-3 space-y-2">
              <h3 className="titulo-secao">Como será abatido (mais antigas primeiro)</h3>
              <ul className="cartao max-h-72 divide-y divide-slate-100 overflow-y-auto">
                {abertas.map((parcela) => {
                  const falta = arredondar(parcela.valor - parcela.pago);
                  const parte = calculo.partes.get(parcela.id) ?? 0;
                  const vencida = parcela.data_vencimento < dia;
                  return (
                    <li
                      key={parcela.id}
                      className={`flex items-center justify-between gap-3 px-3 py-2 ${parte > 0 ? 'bg-emerald-50' : ''}`}
                    >
                      <div className="min-w-0">
                        <div className="font-medium text-slate-900">
                          Venda nº {parcela.venda_id} · {parcela.numero}/{parcela.total_parcelas}
                        </div>
                        <div className={`text-xs ${vencida ? 'text-red-600' : 'text-slate-500'}`}>
                          Vence {formatarData(parcela.data_vencimento)} · falta {formatarMoeda(falta)}
                        </div>
                      </div>
                      {parte > 0 ? (
                        <div className="text-right tabular-nums">
                          <div className="font-semibold text-emerald-700">− {formatarMoeda(parte)}</div>
                          {parte < falta - EPSILON && <div className="text-xs text-sky-700">parcial</div>}
                        </div>
                      ) : (
                        <span className="text-slate-300">—</span>
                      )}
                    </li>
                  );
                })}
              </ul>
              {calculo.saldoApos !== undefined && (
                <p className="text-slate-700">
                  Saldo após o pagamento:{' '}
                  <span className="font-semibold text-slate-900 tabular-nums">{formatarMoeda(calculo.saldoApos)}</span>
                </p>
              )}
              {ultimos.length > 0 && (
                <p className="text-xs text-slate-500">
                  Últimos pagamentos:{' '}
                  {ultimos.map((r) => `${formatarData(r.data)} ${formatarMoeda(r.valor)}`).join(' · ')}
                </p>
              )}
            </div>
            <div className="col-span-5 flex justify-end gap-2 border-t border-slate-200 pt-4">
              <button type="button" className="btn-secundario" disabled={gravando} onClick={fechar}>
                Cancelar
              </button>
              {/* Text that is no amount is refused with its sentence, not by a silent disabled button. */}
              <button
                type="submit"
                className="btn-primario"
                disabled={(!calculo.podeConfirmar && !calculo.recusa) || gravando}
              >
                Confirmar recebimento
              </button>
            </div>
          </form>
        ))}
    </Modal>
  );
}
