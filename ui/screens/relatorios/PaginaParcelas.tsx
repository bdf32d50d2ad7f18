import { useRef, useState } from 'react';
import { CalendarClock, FileSpreadsheet, Wallet } from 'lucide-react';
import { formatarData, formatarMoeda, hoje } from '../../data/formatos';
import { Busca } from '../comum/Busca';
import { Cabecalho } from '../comum/Cabecalho';
import { Campo } from '../comum/Campo';
import { Indicador } from '../comum/Indicador';
import { SeloSituacao } from '../comum/SeloSituacao';
import { useInterface } from '../comum/servicos';
import { abrirLista } from '../../data/fontePaginada';
import { useJanelaPaginada } from '../comum/useJanelaDeLinhas';
import { useListaAtrasada } from '../comum/useListaAtrasada';
import { Vazio } from '../comum/Vazio';
import { DialogoReceberParcela } from '../vendas/DialogoReceberParcela';
import { BotaoCobrar } from '../vendas/BotaoCobrar';
import { EPSILON, situacaoParcela } from '../../sales/parcelas';
import {
  falta,
  FILTROS_SITUACAO,
  linhasCsvParcelas,
  nomeCsvParcelas,
  type FiltroSituacao,
  type ParcelaRelatorio,
} from '../../documents/contasAReceber';
import { exportarCsv } from '../../documents/exportarCsv';
import { FaixasAtraso } from './FaixasAtraso';
import type { FaixaAtraso } from '../../documents/faixasAtraso';
import {
  agruparParcelas,
  faixasDosGrupos,
  listarParcelasFiltradas,
  totaisDosGrupos,
  type GrupoParcelas,
} from '../../documents/parcelasFiltradas';
import { TODO_O_PERIODO, type Periodo } from '../../documents/periodo';
import { SeletorPeriodo } from './SeletorPeriodo';
import { ColunaAcoes } from '../comum/ColunaAcoes';

export function PaginaParcelas() {
  const { navegar, tentar } = useInterface();
  const dia = hoje();
  const [periodo, setPeriodo] = useState<Periodo>(TODO_O_PERIODO);
  const [filtro, setFiltro] = useState<FiltroSituacao>('aberto');
  const [busca, setBusca] = useState('');
  const [faixa, setFaixa] = useState<FaixaAtraso>();
  const [recebendo, setRecebendo] = useState<ParcelaRelatorio>();
  const { inicio, fim } = periodo;

  // The sums cover every band, so choosing a band reads only its rows and keeps the sums read
  // for the same filters; after a receipt they are read again.
  const somas = useRef<{ chave: string; grupos: Promise<GrupoParcelas[]> }>(undefined);

  const { lista, recarregar } = useListaAtrasada((depoisDeGravar) => {
    const filtros = { periodo: { inicio, fim }, busca, situacao: filtro };
    const chave = JSON.stringify([filtros, dia]);
    let grupos = !depoisDeGravar && somas.current?.chave === chave ? somas.current.grupos : undefined;
    if (!grupos) {
      const lidos = agruparParcelas(filtros, dia);
      somas.current = { chave, grupos: lidos };
      // A failed read is not kept: the next one asks again.
      lidos.catch(() => {
        if (somas.current?.grupos === lidos) somas.current = undefined;
      });
      grupos = lidos;
    }
    return abrirLista(
      grupos,
      (grupos) => totaisDosGrupos(grupos, faixa).quantidade,
      (trecho) => listarParcelasFiltradas(filtros, dia, faixa, trecho),
    );
  }, [inicio, fim, busca, filtro, dia, faixa]);

  const { quantidade, totais } = totaisDosGrupos(lista?.resumo ?? [], faixa);
  const janela = useJanelaPaginada(lista?.fonte);

  const exportar = () =>
    tentar(async () => {
      const linhas = await listarParcelasFiltradas({ periodo: { inicio, fim }, busca, situacao: filtro }, dia, faixa);
      await exportarCsv(nomeCsvParcelas(dia), linhasCsvParcelas(linhas, dia));
    });

  return (
    <>
      <Cabecalho
        titulo="Parcelas"
        subtitulo="Contas a receber por vencimento"
        acoes={
          <button type="button" className="btn-secundario" disabled={quantidade === 0} onClick={exportar}>
            <FileSpreadsheet size={16} /> Exportar planilha
          </button>
        }
      />
      <div className="space-y-4 px-8 py-6">
        <div className="flex flex-wrap items-end gap-3">
          <SeletorPeriodo valor={periodo} aoMudar={setPeriodo} padrao="tudo" />
          <Campo rotulo="Situação" className="w-72">
            <select className="campo" value={filtro} onChange={(evento) => setFiltro(evento.target.value as FiltroSituacao)}>
              {FILTROS_SITUACAO.map((opcao) => (
                <option key={opcao.valor} value={opcao.valor}>
                  {opcao.rotulo}
                </option>
              ))}
            </select>
          </Campo>
          <Busca valor={busca} aoMudar={setBusca} placeholder="Cliente ou nº da venda…" />
        </div>

        <div className="grid grid-cols-3 gap-4">
          <Indicador
            rotulo="Vencido (falta receber)"
            valor={formatarMoeda(totais.vencido)}
            cor="red-700"
            icone={CalendarClock}
          />
          <Indicador
            rotulo="A vencer (falta receber)"
            valor={formatarMoeda(totais.aVencer)}
            cor="amber-700"
            icone={CalendarClock}
          />
          <Indicador
            rotulo="Já recebido nestas parcelas"
            valor={formatarMoeda(totais.recebido)}
            cor="emerald-700"
            icone={Wallet}
          />
        </div>

        <FaixasAtraso totais={faixasDosGrupos(lista?.resumo ?? [])} escolhida={faixa} aoEscolher={setFaixa} />

        <div className="cartao overflow-hidden">
          {quantidade === 0 ? (
            <Vazio icone={CalendarClock} texto="Nenhuma parcela encontrada." />
          ) : (
            <table className="tabela">
              <thead>
                <tr>
                  <th>Vencimento</th>
                  <th>Cliente</th>
                  <th>Venda</th>
                  <th className="text-right">Valor</th>
                  <th className="text-right">Pago</th>
                  <th className="text-right">Falta</th>
                  <th>Situação</th>
                  <ColunaAcoes className="w-px" />
                </tr>
              </thead>
              <tbody ref={janela.ref}>
                {janela.antes}
                {janela.visiveis.map((p) => {
                  const resta = falta(p);
                  return (
                    <tr key={p.id} className="group hover:bg-slate-50">
                      <td className="whitespace-nowrap">{formatarData(p.data_vencimento)}</td>
                      <td className="font-medium">{p.cliente}</td>
                      <td className="whitespace-nowrap">
                        <button
                          type="button"
                          className="text-marca-600 hover:underline"
                          onClick={() => navegar({ pagina: 'venda', id: p.venda_id })}
                        >
                          nº {p.venda_id} · {p.numero}/{p.total}
                        </button>
                      </td>
                      <td className="text-right whitespace-nowrap tabular-nums">{formatarMoeda(p.valor)}</td>
                      <td className="text-right whitespace-nowrap tabular-nums">
                        {p.pago > EPSILON ? <span className="text-emerald-700">{formatarMoeda(p.pago)}</span> : '—'}
                      </td>
                      <td className="text-right whitespace-nowrap tabular-nums">
                        {resta > EPSILON ? <span className="font-medium">{formatarMoeda(resta)}</span> : '—'}
                      </td>
                      <td>
                        <SeloSituacao situacao={situacaoParcela(p, dia)} />
                      </td>
                      <td className="text-right whitespace-nowrap">
                        {situacaoParcela(p, dia) === 'vencida' && <BotaoCobrar clienteId={p.cliente_id} />}
                        {p.status === 'pendente' && (
                          <button
                            type="button"
                            className="btn-secundario btn-pequeno opacity-80 group-hover:opacity-100 focus-visible:opacity-100"
                            onClick={() => setRecebendo(p)}
                          >
                            <Wallet size={14} /> Receber
                          </button>
                        )}
                      </td>
                    </tr>
                  );
                })}
                {janela.depois}
              </tbody>
            </table>
          )}
        </div>
      </div>
      {recebendo && (
        <DialogoReceberParcela
          parcela={recebendo}
          totalParcelas={recebendo.total}
          clienteId={recebendo.cliente_id}
          meioPadrao={recebendo.meio_pagamento}
          aoFechar={() => setRecebendo(undefined)}
          aoSalvar={() => {
            setRecebendo(undefined);
            void recarregar();
          }}
        />
      )}
    </>
  );
}
