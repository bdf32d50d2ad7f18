import { useState } from 'react';
import { Pencil, Plus, Printer, Receipt, Trash2 } from 'lucide-react';
import { formatarData, formatarMoeda } from '../../data/formatos';
import type { Despesa } from '../../data/tipos';
import { gerarDespesaPdf } from '../../documents/despesaPdf';
import { abrirDocumento } from '../../documents/entrega';
import { Busca } from '../comum/Busca';
import { Cabecalho } from '../comum/Cabecalho';
import { Campo } from '../comum/Campo';
import { CampoData } from '../comum/CampoData';
import { relatarNaoTratado } from '../comum/relatarNaoTratado';
import { useInterface } from '../comum/servicos';
import { abrirLista } from '../../data/fontePaginada';
import { useJanelaPaginada } from '../comum/useJanelaDeLinhas';
import { Vazio } from '../comum/Vazio';
import { BotaoLinha } from '../comum/BotaoLinha';
import { excluirDespesa, listarDespesas, resumirDespesas } from '../../cadastros/despesas';
import { useListaAtrasada } from '../comum/useListaAtrasada';
import { ColunaAcoes } from '../comum/ColunaAcoes';

/** Expenses newest first with their total; print, edit or delete one. */
export function PaginaDespesas() {
  const { navegar, confirmar, tentar, avisar } = useInterface();
  const [busca, setBusca] = useState('');
  const [de, setDe] = useState('');
  const [ate, setAte] = useState('');
  const { lista, recarregar } = useListaAtrasada(
    () =>
      abrirLista(
        resumirDespesas(busca, de, ate),
        (r) => r.quantidade,
        (faixa) => listarDespesas(busca, de, ate, faixa),
      ),
    [busca, de, ate],
  );
  const janela = useJanelaPaginada(lista?.fonte);
  const resumo = lista?.resumo;

  const nova = () => navegar({ pagina: 'despesa-form' });

  const excluir = async (linha: Despesa) => {
    const sim = await confirmar({
      titulo: 'Excluir despesa',
      texto: `Excluir a despesa de ${linha.fornecedor} (${formatarMoeda(linha.total)})?`,
      acao: 'Excluir',
      perigo: true,
    });
    if (!sim) return;
    await tentar(() => excluirDespesa(linha.id), 'Despesa excluída.');
    await recarregar();
  };

  return (
    <>
      <Cabecalho
        titulo="Despesas"
        subtitulo={resumo && `${resumo.quantidade} lançamento(s) · ${formatarMoeda(resumo.total)}`}
        acoes={
          <button type="button" className="btn-primario" onClick={nova}>
            <Plus size={16} /> Nova despesa
          </button>
        }
      />
      <div className="space-y-4 px-8 py-6">
        <div className="flex flex-wrap items-end gap-3">
          <Busca valor={busca} aoMudar={setBusca} placeholder="Fornecedor, item ou observação…" />
          <Campo rotulo="De" className="w-40">
            <CampoData valor={de} aoMudar={setDe} />
          </Campo>
          <Campo rotulo="Até" className="w-40">
            <CampoData valor={ate} aoMudar={setAte} />
          </Campo>
        </div>
        {resumo && (
          <div className="cartao overflow-hidden">
            {resumo.quantidade === 0 ? (
              <Vazio icone={Receipt} texto="Nenhuma despesa encontrada.">
                <button type="button" className="btn-primario" onClick={nova}>
                  <Plus size={16} /> Lançar despesa
                </button>
              </Vazio>
            ) : (
              <table className="tabela">
                <thead>
                  <tr>
                    <th className="w-20">Nº</th>
                    <th>Data</th>
                    <th>Fornecedor</th>
                    <th>Observação</th>
                    <th className="text-right">Total</th>
                    <ColunaAcoes className="w-32" />
                  </tr>
                </thead>
                <tbody ref={janela.ref}>
                  {janela.antes}
                  {janela.visiveis.map((linha) => (
                    <tr key={linha.id} className="group hover:bg-slate-50">
                      <td className="text-slate-500">{linha.id}</td>
                      <td>{formatarData(linha.data)}</td>
                      <td className="font-medium text-slate-900">{linha.fornecedor}</td>
                      <td className="text-slate-600">
                        <div className="max-w-80 truncate">{linha.observacao || '—'}</div>
                      </td>
                      <td className="text-right font-medium text-red-700 tabular-nums">{formatarMoeda(linha.total)}</td>
                      <td>
                        <div className="acoes-linha">
                          <BotaoLinha
                            icone={Printer}
                            titulo="Imprimir"
                            aoClicar={() => void tentar(() => abrirDocumento(gerarDespesaPdf(linha.id)))}
                          />
                          <BotaoLinha
                            icone={Pencil}
                            titulo="Editar"
                            aoClicar={() => navegar({ pagina: 'despesa-form', id: linha.id })}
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
