import { useState } from 'react';
import { FileText, MessageCircle, Pencil, Plus, Printer, ShoppingCart, Trash2 } from 'lucide-react';
import { formatarData, formatarMoeda, hoje } from '../../data/formatos';
import { gerarOrcamentoPdf } from '../../documents/orcamentoPdf';
import { abrirDocumento, enviarWhatsApp } from '../../documents/entrega';
import { Busca } from '../comum/Busca';
import { Cabecalho } from '../comum/Cabecalho';
import { Campo } from '../comum/Campo';
import { relatarNaoTratado } from '../comum/relatarNaoTratado';
import { useInterface } from '../comum/servicos';
import { abrirLista } from '../../data/fontePaginada';
import { useJanelaPaginada } from '../comum/useJanelaDeLinhas';
import { Vazio } from '../comum/Vazio';
import { BotaoLinha } from '../comum/BotaoLinha';
import {
  excluirOrcamento,
  contarOrcamentos,
  listarOrcamentos,
  validadeDoOrcamento,
  type FiltroSituacao,
  type LinhaOrcamento,
} from '../../cadastros/orcamentos';
import { useListaAtrasada } from '../comum/useListaAtrasada';
import { ColunaAcoes } from '../comum/ColunaAcoes';

const FILTROS: { valor: FiltroSituacao; texto: string }[] = [
  { valor: '', texto: 'Todos' },
  { valor: 'aberto', texto: 'Em aberto' },
  { valor: 'vencido', texto: 'Validade expirada' },
  { valor: 'convertido', texto: 'Convertidos em venda' },
];

/** Every quote with its validity and situation; convert, print, send, edit or delete one. */
export function PaginaOrcamentos() {
  const { navegar, confirmar, tentar, avisar } = useInterface();
  const [busca, setBusca] = useState('');
  const [filtro, setFiltro] = useState<FiltroSituacao>('');
  // Expiry is judged on the day the list is read, not the day the page opened.
  const { lista, recarregar } = useListaAtrasada(() => {
    const dia = hoje();
    return abrirLista(
      contarOrcamentos(busca, filtro, dia),
      (quantidade) => quantidade,
      (faixa) => listarOrcamentos(busca, filtro, dia, faixa),
    );
  }, [busca, filtro]);
  const janela = useJanelaPaginada(lista?.fonte);
  const quantidade = lista?.resumo;

  const novo = () => navegar({ pagina: 'orcamento-form' });

  const excluir = async (linha: LinhaOrcamento) => {
    const sim = await confirmar({
      titulo: 'Excluir orçamento',
      texto: `Excluir o orçamento nº ${linha.id} de ${linha.cliente}?`,
      acao: 'Excluir',
      perigo: true,
    });
    if (!sim) return;
    await tentar(() => excluirOrcamento(linha.id), 'Orçamento excluído.');
    await recarregar();
  };

  return (
    <>
      <Cabecalho
        titulo="Orçamentos"
        subtitulo={quantidade === undefined ? undefined : `${quantidade} orçamento(s)`}
        acoes={
          <button type="button" className="btn-primario" onClick={novo}>
            <Plus size={16} /> Novo orçamento
          </button>
        }
      />
      <div className="space-y-4 px-8 py-6">
        <div className="flex flex-wrap items-end gap-3">
          <Busca valor={busca} aoMudar={setBusca} placeholder="Cliente, nº do orçamento ou item…" />
          <Campo rotulo="Situação">
            <select
              className="campo"
              value={filtro}
              onChange={(evento) => setFiltro(evento.target.value as FiltroSituacao)}
            >
              {FILTROS.map(({ valor, texto }) => (
                <option key={valor} value={valor}>
                  {texto}
                </option>
              ))}
            </select>
          </Campo>
        </div>
        {quantidade !== undefined && (
          <div className="cartao overflow-hidden">
            {quantidade === 0 ? (
              <Vazio icone={FileText} texto="Nenhum orçamento encontrado.">
                <button type="button" className="btn-primario" onClick={novo}>
                  <Plus size={16} /> Criar orçamento
                </button>
              </Vazio>
            ) : (
              <table className="tabela">
                <thead>
                  <tr>
                    <th className="w-20">Nº</th>
                    <th>Data</th>
                    <th>Cliente</th>
                    <th>Validade</th>
                    <th className="text-right">Total</th>
                    <th>Situação</th>
                    <ColunaAcoes className="w-44" />
                  </tr>
                </thead>
                <tbody ref={janela.ref}>
                  {janela.antes}
                  {janela.visiveis.map((linha) => (
                    <tr key={linha.id} className="group hover:bg-slate-50">
                      <td className="text-slate-500">{linha.id}</td>
                      <td>{formatarData(linha.data_orcamento)}</td>
                      <td className="font-medium text-slate-900">{linha.cliente}</td>
                      <td className="text-slate-600">
                        {formatarData(validadeDoOrcamento(linha.data_orcamento, linha.validade_dias))}
                      </td>
                      <td className="text-right font-medium tabular-nums">{formatarMoeda(linha.total)}</td>
                      <td>
                        <Situacao linha={linha} aoAbrirVenda={(id) => navegar({ pagina: 'venda', id })} />
                      </td>
                      <td>
                        <div className="acoes-linha">
                          {linha.situacao !== 'convertido' && (
                            <BotaoLinha
                              icone={ShoppingCart}
                              titulo="Converter em venda"
                              className="text-marca-600"
                              aoClicar={() => navegar({ pagina: 'venda-form', orcamentoId: linha.id })}
                            />
                          )}
                          <BotaoLinha
                            icone={Printer}
                            titulo="Imprimir"
                            aoClicar={() => void tentar(() => abrirDocumento(gerarOrcamentoPdf(linha.id)))}
                          />
                          <BotaoLinha
                            icone={MessageCircle}
                            titulo="Enviar por WhatsApp"
                            aoClicar={() => void tentar(() => enviarWhatsApp(gerarOrcamentoPdf(linha.id)))}
                          />
                          <BotaoLinha
                            icone={Pencil}
                            titulo="Editar"
                            aoClicar={() => navegar({ pagina: 'orcamento-form', id: linha.id })}
                          />
                          <BotaoLinha
                            icone={Trash2}
                            titulo="Excluir"
                            className="hover:text-red-600"
                            aoClicar={() =>
                              void excluir(linha).catch((erro: unknown) => relatarNaoTratado(erro, avisar))
                            }
                          />
                        </div>
                      </td>
                    </tr>
                  ))}
                  {janela.depois}
                </tbody>
              </table>
            )}
          </div>
        )}
      </div>
    </>
  );
}

function Situacao({ linha, aoAbrirVenda }: { linha: LinhaOrcamento; aoAbrirVenda: (id: number) => void }) {
  if (linha.situacao === 'convertido' && linha.venda_id != null) {
    const vendaId = linha.venda_id;
    return (
      <button
        type="button"
        className="text-xs font-medium text-marca-600 hover:underline"
        onClick={() => aoAbrirVenda(vendaId)}
      >
        Venda nº {vendaId} →
      </button>
    );
  }
  return linha.situacao === 'vencido' ? (
    <span className="text-xs font-medium text-slate-500">Expirado</span>
  ) : (
    <span className="text-xs font-medium text-amber-700">Em aberto</span>
  );
}
