import { useEffect, useRef, useState, type FormEvent } from 'react';
import { ArrowLeft, Save } from 'lucide-react';
import { lerItens, lerOrcamento, lerParcelas, lerVenda } from '../../data/banco';
import { formatarMoeda, hoje } from '../../data/formatos';
import type { FormaPagamento } from '../../data/tipos';
import { Cabecalho } from '../comum/Cabecalho';
import { Campo } from '../comum/Campo';
import { CampoData } from '../comum/CampoData';
import { CampoMoeda } from '../comum/CampoMoeda';
import type { PropsTela } from '../comum/rota';
import { useInterface } from '../comum/servicos';
import {
  formularioDaVenda,
  formularioDoOrcamento,
  formularioVazio,
  impedimentoDoFormulario,
  mudarFormulario,
  parcelasValidas,
  pedidoDoFormulario,
  resumoDoFormulario,
  type MudancaFormulario,
} from '../../sales/formularioVenda';
import { salvarVenda } from '../../sales/salvarVenda';
import { MAX_PARCELAS, MIN_PARCELAS } from '../../sales/termosVenda';
import { totalDosItens } from '../../sales/totalDosItens';
import { EditorItens } from '../comum/EditorItens';
import { MEIOS_PAGAMENTO } from '../../sales/meiosPagamento';
import { SeletorCliente } from '../comum/SeletorCliente';
import { sugestoesDescricao } from '../../sales/sugestoesDescricao';
import { BotaoSalvar } from '../comum/BotaoSalvar';

const FORMAS: { forma: FormaPagamento; rotulo: string }[] = [
  { forma: 'avista', rotulo: 'À vista' },
  { forma: 'parcelado', rotulo: 'Parcelado' },
];

export function FormularioVenda({ rota }: PropsTela) {
  const { navegar, avisar, tentar } = useInterface();
  const { id } = rota;
  const orcamentoId = id === undefined ? rota.orcamentoId : undefined;
  const editando = id !== undefined;
  const [estado, setEstado] = useState(() => formularioVazio(hoje()));
  const [sugestoes, setSugestoes] = useState<string[]>([]);
  const [salvando, setSalvando] = useState(false);
  // Two clicks in a row reach the handler before the disabled button is drawn.
  const gravando = useRef(false);

  const mudar = (mudanca: MudancaFormulario) => setEstado((atual) => mudarFormulario(atual, mudanca));

  // Read failures go to the frame's catcher; the form then keeps its defaults.
  useEffect(() => {
    let vigente = true;
    void sugestoesDescricao().then((lidas) => {
      if (vigente) setSugestoes(lidas);
    });
    if (id !== undefined) {
      void Promise.all([lerVenda(id), lerItens('itens_venda', id), lerParcelas(id)]).then(([venda, itens, parcelas]) => {
        if (vigente && venda) setEstado((atual) => formularioDaVenda(atual, venda, itens, parcelas));
      });
    } else if (orcamentoId !== undefined) {
      void Promise.all([lerOrcamento(orcamentoId), lerItens('itens_orcamento', orcamentoId)]).then(([orcamento, itens]) => {
        if (vigente && orcamento) setEstado((atual) => formularioDoOrcamento(atual, orcamento, itens));
      });
    }
    return () => {
      vigente = false;
    };
  }, [id, orcamentoId]);

  const total = totalDosItens(estado.itens);
  const parcelado = estado.forma === 'parcelado';
  const contagemValida = parcelasValidas(estado);
  const pedido = pedidoDoFormulario(estado, { id, orcamentoId });
  const resumo = resumoDoFormulario(estado, pedido);
  const meios: readonly string[] =
    estado.meio === '' || MEIOS_PAGAMENTO.some((meio) => meio === estado.meio) ? MEIOS_PAGAMENTO : [...MEIOS_PAGAMENTO, estado.meio];

  const salvar = async (evento: FormEvent) => {
    evento.preventDefault();
    if (gravando.current) return;
    const impedimento = impedimentoDoFormulario(estado, pedido);
    if (impedimento) {
      avisar(impedimento, 'erro');
      return;
    }
    gravando.current = true;
    setSalvando(true);
    let vendaId = 0;
    const salvou = await tentar(async () => {
      vendaId = await salvarVenda(pedido);
    }, editando ? 'Venda atualizada.' : 'Venda registrada.');
    if (salvou) {
      navegar(parcelado ? { pagina: 'venda', id: vendaId, oferecerCarne: true } : { pagina: 'venda', id: vendaId });
      return;
    }
    gravando.current = false;
    setSalvando(false);
  };

  return (
    <form onSubmit={(evento) => void salvar(evento)}>
      <Cabecalho
        titulo={editando ? `Editar venda nº ${id}` : 'Nova venda'}
        subtitulo={orcamentoId !== undefined ? `A partir do orçamento nº ${orcamentoId}` : undefined}
        acoes={
          <>
            <button
              type="button"
              className="btn-secundario"
              onClick={() => navegar(editando ? { pagina: 'venda', id } : { pagina: 'vendas' })}
            >
              <ArrowLeft size={16} /> Voltar
            </button>
            <BotaoSalvar salvando={salvando}>
              <Save size={16} /> Salvar venda
            </BotaoSalvar>
          </>
        }
      />
      <div className="grid grid-cols-3 items-start gap-6 px-8 py-6">
        <div className="col-span-2 flex flex-col gap-6">
          <div className="cartao grid grid-cols-3 gap-4 p-5">
            <Campo rotulo="Cliente *" className="col-span-2">
              <SeletorCliente valor={estado.clienteId} aoMudar={(clienteId) => mudar({ clienteId })} />
            </Campo>
            <Campo rotulo="Data da venda *">
              <CampoData required valor={estado.dataVenda} aoMudar={(dataVenda) => mudar({ dataVenda })} />
            </Campo>
          </div>

          <section>
            <h2 className="titulo-secao mb-2">Itens</h2>
            <EditorItens itens={estado.itens} aoMudar={(itens) => mudar({ itens })} sugestoes={sugestoes} />
          </section>

          <div className="cartao p-5">
            <Campo rotulo="Observação (sai no recibo)">
              <textarea
                rows={3}
                className="campo"
                value={estado.observacao}
                onChange={(evento) => mudar({ observacao: evento.target.value })}
              />
            </Campo>
          </div>
        </div>

        <div className="flex flex-col gap-6">
          <div className="cartao flex flex-col gap-4 p-5">
            <h2 className="font-semibold text-slate-900">Pagamento</h2>
            <div className="grid grid-cols-2 gap-1 rounded-md bg-slate-100 p-1" role="group" aria-label="Forma de pagamento">
              {FORMAS.map(({ forma, rotulo }) => (
                <button
                  key={forma}
                  type="button"
                  aria-pressed={estado.forma === forma}
                  className={`rounded px-3 py-1.5 text-sm font-medium transition-colors ${
                    estado.forma === forma ? 'bg-white text-slate-900 shadow-xs' : 'text-slate-600 hover:text-slate-800'
                  }`}
                  onClick={() => mudar({ forma })}
                >
                  {rotulo}
                </button>
              ))}
            </div>
            <Campo rotulo="Meio de pagamento">
              <select className="campo" value={estado.meio} onChange={(evento) => mudar({ meio: evento.target.value })}>
                <option value="">—</option>
                {meios.map((meio) => (
                  <option key={meio} value={meio}>
                    {meio}
                  </option>
                ))}
              </select>
            </Campo>
            {parcelado && (
              <>
                <Campo rotulo="Entrada (paga no ato)">
                  <CampoMoeda valor={estado.entrada} aoMudar={(entrada) => mudar({ entrada })} placeholder="0,00" />
                </Campo>
                <div className="grid grid-cols-2 gap-3">
                  <Campo rotulo="Parcelas">
                    <input
                      type="number"
                      required
                      min={MIN_PARCELAS}
                      max={MAX_PARCELAS}
                      step={1}
                      aria-invalid={!contagemValida}
                      className="campo aria-invalid:border-red-400 aria-invalid:focus:ring-red-100"
                      value={estado.parcelas}
                      onChange={(evento) => mudar({ parcelas: evento.target.value })}
                    />
                  </Campo>
                  <Campo rotulo="1º vencimento">
                    <CampoData
                      required
                      valor={estado.primeiroVencimento}
                      aoMudar={(primeiroVencimento) => mudar({ primeiroVencimento })}
                    />
                  </Campo>
                </div>
              </>
            )}
            {editando && (
              <div className="rounded-md border border-amber-200 bg-amber-50 px-3 py-2.5 text-amber-900">
                <label className="flex items-center gap-2 font-medium">
                  <input
                    type="checkbox"
                    className="size-4 accent-amber-600"
                    checked={estado.recalcular}
                    onChange={(evento) => mudar({ recalcular: evento.target.checked })}
                  />
                  Recalcular parcelas ao salvar
                </label>
                {estado.recalcular && estado.gravado && estado.gravado.valorDesfeito > 0 && (
                  <p className="mt-1.5 text-xs text-amber-800">
                    {`Atenção: ${formatarMoeda(estado.gravado.valorDesfeito)} já recebidos desta venda serão desfeitos e precisarão ser lançados de novo.`}
                  </p>
                )}
              </div>
            )}
          </div>

          {(!editando || estado.recalcular) && (
            <div className="cartao overflow-hidden">
              <div className="flex items-center justify-between gap-2 border-b border-slate-200 px-5 py-3">
                <h2 className="font-semibold text-slate-900">Resumo</h2>
                <span className="font-semibold text-slate-900 tabular-nums">{formatarMoeda(total)}</span>
              </div>
              <ul className="divide-y divide-slate-100">
                {resumo.map((linha) => (
                  <li key={linha.rotulo} className="flex items-center justify-between gap-3 px-5 py-2.5">
                    <span>
                      <span className="block font-medium text-slate-800">{linha.rotulo}</span>
                      <span className="block text-xs text-slate-500">{linha.detalhe}</span>
                    </span>
                    <span className="tabular-nums">{formatarMoeda(linha.valor)}</span>
                  </li>
                ))}
              </ul>
            </div>
          )}
        </div>
      </div>
    </form>
  );
}
