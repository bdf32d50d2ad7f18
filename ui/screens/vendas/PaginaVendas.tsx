import { useEffect, useState } from 'react';
import { Pencil, Plus, Printer, ShoppingCart, X } from 'lucide-react';
import { formatarData, formatarMoeda, hoje } from '../../data/formatos';
import { AcoesExtrato } from './AcoesExtrato';
import { abrirDocumento } from '../../documents/entrega';
import { gerarRecibo } from '../../documents/recibo';
import { Busca } from '../comum/Busca';
import { Cabecalho } from '../comum/Cabecalho';
import { Campo } from '../comum/Campo';
import { CampoData } from '../comum/CampoData';
import type { PropsTela } from '../comum/rota';
import { useInterface } from '../comum/servicos';
import { abrirLista } from '../../data/fontePaginada';
import { useJanelaPaginada } from '../comum/useJanelaDeLinhas';
import { useListaAtrasada } from '../comum/useListaAtrasada';
import { Vazio } from '../comum/Vazio';
import {
  descricaoPagamento,
  FILTROS_SITUACAO,
  lerNomeCliente,
  listarVendas,
  resumirVendas,
  type FiltroSituacao,
} from '../../sales/vendas';
import { BotaoLinha } from '../comum/BotaoLinha';
import { SeloVenda } from './SeloVenda';
import { ATALHOS, comAtalho } from '../comum/atalhos';
import { ColunaAcoes } from '../comum/ColunaAcoes';

export function PaginaVendas({ rota }: PropsTela) {
  const { navegar } = useInterface();
  const clienteId = rota.clienteId || undefined;
  const [busca, setBusca] = useState('');
  const [de, setDe] = useState('');
  const [ate, setAte] = useState('');
  const [situacao, setSituacao] = useState<FiltroSituacao>('');
  const [nomeCliente, setNomeCliente] = useState('');
  const { lista } = useListaAtrasada(() => {
    const filtros = { busca, de, ate, clienteId, situacao };
    const dia = hoje();
    return abrirLista(resumirVendas(filtros, dia), (r) => r.quantidade, (faixa) => listarVendas(filtros, dia, faixa));
  }, [busca, de, ate, situacao, clienteId]);

  useEffect(() => {
    if (clienteId === undefined) return;
    let vigente = true;
    void lerNomeCliente(clienteId).then((nome) => {
      if (vigente) setNomeCliente(nome);
    });
    return () => {
      vigente = false;
    };
  }, [clienteId]);

  const resumo = lista?.resumo ?? { quantidade: 0, total: 0, recebido: 0 };
  const novaVenda = () => navegar({ pagina: 'venda-form' });
  const janela = useJanelaPaginada(lista?.fonte);

  return (
    <div>
      <Cabecalho
        titulo={clienteId === undefined ? 'Vendas' : `Vendas de ${nomeCliente}`}
        subtitulo={`${resumo.quantidade} venda(s) · ${formatarMoeda(resumo.total)} · recebido ${formatarMoeda(resumo.recebido)}`}
        acoes={
          <>
            {clienteId !== undefined && (
              <>
                <AcoesExtrato clienteId={clienteId} />
                <button type="button" className="btn-secundario" onClick={() => navegar({ pagina: 'vendas' })}>
                  <X size={16} /> Todas as vendas
                </button>
              </>
            )}
            <button
              type="button"
              className="btn-primario"
              title={comAtalho('Nova venda', 'novaVenda')}
              aria-keyshortcuts={ATALHOS.novaVenda.aria}
              onClick={novaVenda}
            >
              <Plus size={16} /> Nova venda
            </button>
          </>
        }
      />
      <div className="flex flex-col gap-4 px-8 py-6">
        <div className="flex flex-wrap items-end gap-3">
          <Busca valor={busca} aoMudar={setBusca} placeholder="Cliente, nº da venda ou item…" />
          <Campo rotulo="De" className="w-40">
            <CampoData valor={de} aoMudar={setDe} />
          </Campo>
          <Campo rotulo="Até" className="w-40">
            <CampoData valor={ate} aoMudar={setAte} />
          </Campo>
          <Campo rotulo="Situação">
            <select
              className="campo"
              value={situacao}
              onChange={(evento) => setSituacao(evento.target.value as FiltroSituacao)}
            >
              {FILTROS_SITUACAO.map((filtro) => (
                <option key={filtro.valor} value={filtro.valor}>
                  {filtro.rotulo}
                </option>
              ))}
            </select>
          </Campo>
        </div>

        <div className="cartao overflow-hidden">
          {resumo.quantidade === 0 ? (
            <Vazio icone={ShoppingCart} texto="Nenhuma venda encontrada.">
              <button type="button" className="btn-primario" onClick={novaVenda}>
                <Plus size={16} /> Registrar venda
              </button>
            </Vazio>
          ) : (
            <table className="tabela">
              <thead>
                <tr>
                  <th className="w-20">Nº</th>
                  <th>Data</th>
                  <th>Cliente</th>
                  <th>Pagamento</th>
                  <th className="text-right">Total</th>
                  <th className="text-right">Recebido</th>
                  <th>Situação</th>
                  <ColunaAcoes className="w-24" />
                </tr>
              </thead>
              <tbody ref={janela.ref}>
                {janela.antes}
                {janela.visiveis.map((venda) => (
                  <tr
                    key={venda.id}
                    className="group cursor-pointer hover:bg-slate-50"
                    onClick={() => navegar({ pagina: 'venda', id: venda.id })}
                  >
                    <td className="text-slate-500 tabular-nums">{venda.id}</td>
                    <td>{formatarData(venda.data_venda)}</td>
                    <td className="font-medium text-slate-900">{venda.cliente}</td>
                    <td className="text-slate-600">{descricaoPagamento(venda)}</td>
                    <td className="text-right font-medium tabular-nums">{formatarMoeda(venda.total)}</td>
                    <td className="text-right text-slate-600 tabular-nums">{formatarMoeda(venda.pago)}</td>
                    <td>
                      <SeloVenda venda={venda} />
                    </td>
                    <td className="cursor-default" onClick={(evento) => evento.stopPropagation()}>
                      <div className="acoes-linha">
                        <BotaoLinha
                          icone={Printer}
                          titulo="Imprimir recibo"
                          aoClicar={() => void abrirDocumento(gerarRecibo(venda.id))}
                        />
                        <BotaoLinha icone={Pencil} titulo="Editar" aoClicar={() => navegar({ pagina: 'venda-form', id: venda.id })} />
                      </div>
                    </td>
                  </tr>
                ))}
                {janela.depois}
              </tbody>
            </table>
          )}
        </div>
      </div>
    </div>
  );
}
