import { useCallback, useEffect, useState } from 'react';
import { ArrowLeft, Download, MessageCircle, NotebookText, Pencil, Printer, Trash2, TriangleAlert, Undo2, Wallet } from 'lucide-react';
import { lerItens, lerParcelas, lerVenda } from '../../data/banco';
import { arredondar, formatarData, formatarMoeda, formatarQuantidade, hoje } from '../../data/formatos';
import type { ItemGravado, Parcela, Venda } from '../../data/tipos';
import { faltaDoCarne, laminasDoCarne } from '../../documents/carne';
import { gerarComprovante } from '../../documents/comprovante';
import { abrirDocumento, enviarWhatsApp, salvarComo } from '../../documents/entrega';
import { gerarRecibo } from '../../documents/recibo';
import { Cabecalho } from '../comum/Cabecalho';
import { Indicador } from '../comum/Indicador';
import type { PropsTela } from '../comum/rota';
import { SeloSituacao } from '../comum/SeloSituacao';
import { useInterface } from '../comum/servicos';
import { DialogoReceberParcela } from './DialogoReceberParcela';
import {
  avisoDeDiferenca,
  detalheDaParcela,
  detalheDoRecebimento,
  detalheDoTotal,
  perguntaDesfazer,
} from '../../sales/detalhesVenda';
import { excluirVenda } from '../../sales/excluirVenda';
import { EPSILON, situacaoParcela } from '../../sales/parcelas';
import { estornarRecebimento, recebimentosDaVenda, type RecebimentoDaVenda } from '../../sales/recebimentos';
import { DialogoCarne } from './DialogoCarne';
import { DialogoParcela } from './DialogoParcela';

interface DadosVenda {
  venda: Venda;
  itens: ItemGravado[];
  parcelas: Parcela[];
  recebimentos: RecebimentoDaVenda[];
}

export function PaginaVenda({ rota }: PropsTela) {
  const { navegar, confirmar, tentar } = useInterface();
  const id = rota.id ?? 0;
  const [dados, setDados] = useState<DadosVenda>();
  const [recebendo, setRecebendo] = useState<Parcela>();
  const [alterando, setAlterando] = useState<Parcela>();
  const [vendoCarne, setVendoCarne] = useState(rota.oferecerCarne === true);

  // Failures are left to the frame's catcher; the page keeps what it showed.
  const carregar = useCallback(async () => {
    const [venda, itens, parcelas, recebimentos] = await Promise.all([
      lerVenda(id),
      lerItens('itens_venda', id),
      lerParcelas(id),
      recebimentosDaVenda(id),
    ]);
    setDados(venda ? { venda, itens, parcelas, recebimentos } : undefined);
  }, [id]);

  useEffect(() => {
    void carregar();
  }, [carregar]);

  if (!dados) return null;
  const { venda, itens, parcelas, recebimentos } = dados;
  const dia = hoje();
  const recebido = arredondar(parcelas.reduce((soma, parcela) => soma + parcela.pago, 0));
  const aReceber = arredondar(venda.total - recebido);
  const quantas = parcelas.length;
  const diferenca = avisoDeDiferenca(venda.total, parcelas);
  const parcelado = venda.forma_pagamento === 'parcelado';
  const laminas = parcelado ? laminasDoCarne(venda.id, parcelas) : [];

  const desfazer = async (recebimento: RecebimentoDaVenda) => {
    const sim = await confirmar({
      titulo: 'Desfazer recebimento',
      texto: perguntaDesfazer(recebimento),
      acao: 'Desfazer',
      perigo: true,
    });
    if (!sim) return;
    await tentar(() => estornarRecebimento(recebimento.id), 'Recebimento desfeito.');
    await carregar();
  };

  const excluir = async () => {
    const sim = await confirmar({
      titulo: 'Excluir venda',
      texto: `Excluir a venda nº ${venda.id} com seus itens, parcelas e recebimentos? Esta ação não pode ser desfeita.`,
      acao: 'Excluir',
      perigo: true,
    });
    if (sim && (await tentar(() => excluirVenda(venda.id), 'Venda excluída.'))) navegar({ pagina: 'vendas' });
  };

  return (
    <div>
      <Cabecalho
        titulo={`Venda nº ${venda.id}`}
        subtitulo={`${venda.cliente} · ${formatarData(venda.data_venda)}`}
        acoes={
          <>
            <button type="button" className="btn-secundario" onClick={() => navegar({ pagina: 'vendas' })}>
              <ArrowLeft size={16} /> Voltar
            </button>
            {parcelado && (
              <button
                type="button"
                className="btn-secundario"
                disabled={laminas.length === 0}
                title={laminas.length === 0 ? 'Todas as parcelas desta venda estão quitadas.' : 'Uma lâmina para cada parcela em aberto, com o Pix quando houver chave'}
                onClick={() => setVendoCarne(true)}
              >
                <NotebookText size={16} /> Carnê
              </button>
            )}
            <button
              type="button"
              className="btn-secundario"
              title="Salva o PDF e abre a conversa do cliente; arraste o arquivo para o WhatsApp"
              onClick={() => void tentar(() => enviarWhatsApp(gerarRecibo(venda.id)))}
            >
              <MessageCircle size={16} /> WhatsApp
            </button>
            <button type="button" className="btn-secundario" onClick={() => void tentar(() => salvarComo(gerarRecibo(venda.id)))}>
              <Download size={16} /> Salvar PDF
            </button>
            <button type="button" className="btn-primario" onClick={() => void tentar(() => abrirDocumento(gerarRecibo(venda.id)))}>
              <Printer size={16} /> Imprimir recibo
            </button>
          </>
        }
      />
      <div className="flex flex-col gap-6 px-8 py-6">
        <div className="grid grid-cols-3 gap-4">
          <Indicador rotulo="Total da venda" valor={formatarMoeda(venda.total)} detalhe={detalheDoTotal(venda, quantas)} />
          <Indicador rotulo="Recebido" valor={formatarMoeda(recebido)} cor="emerald-700" />
          <Indicador rotulo="A receber" valor={formatarMoeda(aReceber)} cor={aReceber > EPSILON ? 'amber-700' : 'slate-900'} />
        </div>

        {diferenca && (
          <div className="flex items-start gap-2 rounded-md border border-amber-200 bg-amber-50 px-4 py-3 text-amber-800">
            <TriangleAlert size={16} className="mt-0.5 shrink-0" />
            <p>{diferenca}</p>
          </div>
        )}

        <div className="grid grid-cols-5 items-start gap-6">
          <div className="col-span-3 flex flex-col gap-6">
            <section>
              <h2 className="titulo-secao mb-2">Itens</h2>
              <div className="cartao overflow-hidden">
                <table className="tabela">
                  <thead>
                    <tr>
                      <th className="text-center">Qtd</th>
                      <th>Descrição</th>
                      <th className="text-right">Unitário</th>
                      <th className="text-right">Subtotal</th>
                    </tr>
                  </thead>
                  <tbody>
                    {itens.map((item) => (
                      <tr key={item.id}>
                        <td className="text-center tabular-nums">{formatarQuantidade(item.quantidade)}</td>
                        <td>{item.descricao}</td>
                        <td className="text-right tabular-nums">{formatarMoeda(item.valor_unitario)}</td>
                        <td className="text-right font-medium tabular-nums">{formatarMoeda(item.subtotal)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            </section>
            {venda.observacao && (
              <div className="cartao p-5">
                <h3 className="text-xs font-medium text-slate-500">Observação</h3>
                <p className="mt-1 whitespace-pre-line text-slate-700">{venda.observacao}</p>
              </div>
            )}
          </div>

          <div className="col-span-2 flex flex-col gap-6">
            <section>
              <h2 className="titulo-secao mb-2">Parcelas</h2>
              <ul className="cartao divide-y divide-slate-100">
                {parcelas.map((parcela) => {
                  const detalhe = detalheDaParcela(parcela);
                  return (
                    <li key={parcela.id} className="flex items-center gap-3 px-4 py-3">
                      <div className="min-w-0 flex-1">
                        <div className="font-medium text-slate-900 tabular-nums">
                          {`${parcela.numero}/${quantas} · ${formatarMoeda(parcela.valor)}`}
                        </div>
                        <div className="text-xs text-slate-500">
                          {detalhe.texto}
                          {detalhe.falta && <strong className="font-semibold text-slate-700">{detalhe.falta}</strong>}
                        </div>
                      </div>
                      <SeloSituacao situacao={situacaoParcela(parcela, dia)} />
                      {parcela.status === 'pendente' && (
                        <button
                          type="button"
                          className="btn-secundario gap-1.5 px-2.5 py-1 text-xs"
                          onClick={() => setRecebendo(parcela)}
                        >
                          <Wallet size={14} /> Receber
                        </button>
                      )}
                      <button
                        type="button"
                        className="btn-icone"
                        title="Alterar valor ou vencimento"
                        aria-label="Alterar valor ou vencimento"
                        onClick={() => setAlterando(parcela)}
                      >
                        <Pencil size={16} />
                      </button>
                    </li>
                  );
                })}
              </ul>
            </section>

            <section>
              <h2 className="titulo-secao mb-2">Recebimentos</h2>
              {recebimentos.length === 0 ? (
                <div className="cartao px-4 py-6 text-center text-slate-500">Nenhum valor recebido ainda.</div>
              ) : (
                <ul className="cartao divide-y divide-slate-100">
                  {recebimentos.map((recebimento) => (
                    <li key={recebimento.id} className="flex items-center gap-2 px-4 py-3">
                      <div className="min-w-0 flex-1">
                        <div className="font-semibold text-emerald-700 tabular-nums">{formatarMoeda(recebimento.abatido)}</div>
                        <div className="truncate text-xs text-slate-500" title={detalheDoRecebimento(recebimento)}>
                          {detalheDoRecebimento(recebimento)}
                        </div>
                      </div>
                      <button
                        type="button"
                        className="btn-icone"
                        title="Imprimir comprovante"
                        aria-label="Imprimir comprovante"
                        onClick={() => void tentar(() => abrirDocumento(gerarComprovante(recebimento.id)))}
                      >
                        <Printer size={16} />
                      </button>
                      <button
                        type="button"
                        className="btn-icone"
                        title="Enviar comprovante por WhatsApp"
                        aria-label="Enviar comprovante por WhatsApp"
                        onClick={() => void tentar(() => enviarWhatsApp(gerarComprovante(recebimento.id)))}
                      >
                        <MessageCircle size={16} />
                      </button>
                      <button
                        type="button"
                        className="btn-icone hover:text-red-600"
                        title="Desfazer recebimento"
                        aria-label="Desfazer recebimento"
                        onClick={() => void desfazer(recebimento)}
                      >
                        <Undo2 size={16} />
                      </button>
                    </li>
                  ))}
                </ul>
              )}
            </section>
          </div>
        </div>

        <div className="flex gap-2 border-t border-slate-200 pt-4">
          <button type="button" className="btn-secundario" onClick={() => navegar({ pagina: 'venda-form', id: venda.id })}>
            <Pencil size={16} /> Editar venda
          </button>
          <button type="button" className="btn-perigo" onClick={() => void excluir()}>
            <Trash2 size={16} /> Excluir venda
          </button>
        </div>
      </div>

      {recebendo && (
        <DialogoReceberParcela
          parcela={recebendo}
          totalParcelas={quantas}
          clienteId={venda.cliente_id}
          meioPadrao={venda.meio_pagamento}
          aoFechar={() => setRecebendo(undefined)}
          aoSalvar={() => {
            setRecebendo(undefined);
            void carregar();
          }}
        />
      )}
      {vendoCarne && laminas.length > 0 && (
        <DialogoCarne
          vendaId={venda.id}
          quantas={laminas.length}
          falta={faltaDoCarne(laminas)}
          aoFechar={() => setVendoCarne(false)}
        />
      )}
      {alterando && (
        <DialogoParcela
          parcela={alterando}
          aoFechar={() => setAlterando(undefined)}
          aoSalvar={() => {
            setAlterando(undefined);
            void carregar();
          }}
        />
      )}
    </div>
  );
}
