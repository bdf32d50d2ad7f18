import { useEffect, useRef, useState } from 'react';
import { ArrowLeft, Download, Printer, Save, ShoppingCart } from 'lucide-react';
import { lerItens, lerOrcamento } from '../../data/banco';
import { formatarData, hoje } from '../../data/formatos';
import type { Item } from '../../data/tipos';
import { abrirDocumento, salvarComo } from '../../documents/entrega';
import { gerarOrcamentoPdf } from '../../documents/orcamentoPdf';
import { Cabecalho } from '../comum/Cabecalho';
import { Campo } from '../comum/Campo';
import { CampoData } from '../comum/CampoData';
import { relatarNaoTratado } from '../comum/relatarNaoTratado';
import type { PropsTela } from '../comum/rota';
import { useInterface } from '../comum/servicos';
import { EditorItens } from '../comum/EditorItens';
import { diasDeValidade, salvarOrcamento, VALIDADE_INICIAL, validadeDoOrcamento } from '../../cadastros/orcamentos';
import { SeletorCliente } from '../comum/SeletorCliente';
import { sugestoesDescricao } from '../../sales/sugestoesDescricao';
import { BotaoSalvar } from '../comum/BotaoSalvar';

/** What happens after the quote is stored: back to the list, on to a new sale, or print first. */
type Modo = 'lista' | 'venda' | 'imprimir';

/** Creates a quote, or edits the one of `rota.id`. */
export function FormularioOrcamento({ rota }: PropsTela) {
  const { navegar, avisar, tentar } = useInterface();
  // The number under which the quote is stored. A new quote gets one on its first
  // save, so a save that stays on screen (a document that failed) never inserts twice.
  const [numero, setNumero] = useState(rota.id);
  const [clienteId, setClienteId] = useState(0);
  const [data, setData] = useState(hoje);
  const [dias, setDias] = useState(VALIDADE_INICIAL);
  const [itens, setItens] = useState<Item[]>([]);
  const [observacao, setObservacao] = useState('');
  const [vendaId, setVendaId] = useState<number | null>(null);
  const [sugestoes, setSugestoes] = useState<string[]>([]);
  const [salvando, setSalvando] = useState(false);
  const formulario = useRef<HTMLFormElement>(null);

  useEffect(() => {
    sugestoesDescricao().then(setSugestoes, (erro: unknown) => relatarNaoTratado(erro, avisar));
    if (rota.id === undefined) return;
    Promise.all([lerOrcamento(rota.id), lerItens('itens_orcamento', rota.id)]).then(([orcamento, lidos]) => {
      if (!orcamento) return;
      setClienteId(orcamento.cliente_id);
      setData(orcamento.data_orcamento);
      setDias(orcamento.validade_dias);
      setObservacao(orcamento.observacao);
      setItens(lidos);
      setVendaId(orcamento.venda_id);
    }, (erro: unknown) => relatarNaoTratado(erro, avisar));
  }, [rota.id, avisar]);

  const salvar = async (modo: Modo) => {
    if (!clienteId) {
      avisar('Selecione o cliente.', 'erro');
      return;
    }
    // Only the form's own submit has the engine check its fields; the other two saves
    // ask for the same check, so a missing date (a quote without one has no validity)
    // or a price that is not an amount is refused whichever button saves.
    if (modo !== 'lista' && !formulario.current?.reportValidity()) return;
    if (itens.length === 0) {
      avisar('Adicione pelo menos um item.', 'erro');
      return;
    }
    // The save buttons stay disabled until it ends, so a double click stores one record.
    setSalvando(true);
    let salvo = numero;
    const ok = await tentar(async () => {
      salvo = await salvarOrcamento(
        { cliente_id: clienteId, data_orcamento: data, validade_dias: dias, observacao, itens },
        numero,
      );
      setNumero(salvo);
      if (modo === 'imprimir') await abrirDocumento(gerarOrcamentoPdf(salvo));
    }, 'Orçamento salvo.');
    setSalvando(false);
    if (!ok || salvo === undefined) return;
    navegar(modo === 'venda' ? { pagina: 'venda-form', orcamentoId: salvo } : { pagina: 'orcamentos' });
  };

  const validade = validadeDoOrcamento(data, dias);

  return (
    <form
      ref={formulario}
      onSubmit={(evento) => {
        evento.preventDefault();
        void salvar('lista');
      }}
    >
      <Cabecalho
        titulo={numero === undefined ? 'Novo orçamento' : `Editar orçamento nº ${numero}`}
        subtitulo={vendaId != null ? `Já convertido na venda nº ${vendaId}` : undefined}
        acoes={
          <>
            <button type="button" className="btn-secundario" onClick={() => navegar({ pagina: 'orcamentos' })}>
              <ArrowLeft size={16} /> Voltar
            </button>
            {numero !== undefined && (
              <button
                type="button"
                className="btn-secundario"
                // Made from the quote as stored: unsaved changes on screen are not in it.
                onClick={() => void tentar(() => salvarComo(gerarOrcamentoPdf(numero)))}
              >
                <Download size={16} /> PDF
              </button>
            )}
            {vendaId == null && (
              <button type="button" className="btn-secundario" disabled={salvando} onClick={() => void salvar('venda')}>
                <ShoppingCart size={16} /> Salvar e gerar venda
              </button>
            )}
            <button
              type="button"
              className="btn-secundario"
              disabled={salvando}
              onClick={() => void salvar('imprimir')}
            >
              <Printer size={16} /> Salvar e imprimir
            </button>
            <BotaoSalvar salvando={salvando}>
              <Save size={16} /> Salvar
            </BotaoSalvar>
          </>
        }
      />
      <div className="space-y-6 px-8 py-6">
        <div className="cartao grid grid-cols-4 gap-4 p-5">
          <Campo rotulo="Cliente *" className="col-span-2">
            <SeletorCliente valor={clienteId} aoMudar={setClienteId} />
          </Campo>
          <Campo rotulo="Data">
            <CampoData required valor={data} aoMudar={setData} />
          </Campo>
          <Campo rotulo="Validade (dias)" dica={`Válido até ${formatarData(validade)}`}>
            <input
              type="number"
              min={1}
              step={1}
              className="campo"
              value={dias}
              onChange={(evento) => setDias(diasDeValidade(evento.target.value))}
            />
          </Campo>
        </div>
        <section className="space-y-2">
          <h2 className="titulo-secao">Itens</h2>
          <EditorItens itens={itens} aoMudar={setItens} sugestoes={sugestoes} />
        </section>
        <div className="cartao p-5">
          <Campo rotulo="Observações (condições, prazo de entrega, garantia…)">
            <textarea
              rows={3}
              className="campo"
              value={observacao}
              onChange={(evento) => setObservacao(evento.target.value)}
            />
          </Campo>
        </div>
      </div>
    </form>
  );
}
