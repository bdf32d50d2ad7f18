import { useState } from 'react';
import { ArrowDownRight, ArrowUpRight, FileSpreadsheet, Wallet } from 'lucide-react';
import { formatarData, formatarMoeda, hoje } from '../../data/formatos';
import { Cabecalho } from '../comum/Cabecalho';
import { Indicador } from '../comum/Indicador';
import { useInterface } from '../comum/servicos';
import { Vazio } from '../comum/Vazio';
import { useJanelaPaginada } from '../comum/useJanelaDeLinhas';
import { useListaAtrasada } from '../comum/useListaAtrasada';
import { abrirLista } from '../../data/fontePaginada';
import { exportarCsv } from '../../documents/exportarCsv';
import {
  lerMovimentos,
  linhasCsvFaturamento,
  listarMovimentos,
  nomeCsvFaturamento,
  quantidadeDeMovimentos,
  resumirFaturamento,
  type FiltroMovimento,
  type Movimento,
} from '../../documents/faturamento';
import type { Periodo } from '../../documents/periodo';
import { SeletorPeriodo } from './SeletorPeriodo';

const OPCOES_TIPO: readonly { valor: FiltroMovimento; rotulo: string }[] = [
  { valor: 'tudo', rotulo: 'Tudo' },
  { valor: 'entrada', rotulo: 'Entradas' },
  { valor: 'saida', rotulo: 'Saídas' },
];

export function PaginaFaturamento() {
  const { navegar, tentar } = useInterface();
  const [periodo, setPeriodo] = useState<Periodo>(() => ({ inicio: hoje(), fim: hoje() }));
  const [tipo, setTipo] = useState<FiltroMovimento>('tudo');
  const { inicio, fim } = periodo;
  const { lista } = useListaAtrasada(
    () =>
      abrirLista(
        resumirFaturamento({ inicio, fim }),
        (r) => quantidadeDeMovimentos(r, tipo),
        (faixa) => listarMovimentos({ inicio, fim }, tipo, faixa),
      ),
    [inicio, fim, tipo],
  );
  const janela = useJanelaPaginada(lista?.fonte);
  const totais = lista?.resumo;
  const movimentosNoPeriodo = totais ? totais.quantidadeEntradas + totais.quantidadeSaidas : 0;

  // The spreadsheet holds the whole period whatever the kind shown.
  const exportar = () =>
    tentar(async () =>
      exportarCsv(nomeCsvFaturamento({ inicio, fim }), linhasCsvFaturamento(await lerMovimentos({ inicio, fim }))),
    );

  const abrir = (m: Movimento) =>
    navegar(m.tipo === 'entrada' ? { pagina: 'venda', id: m.ref } : { pagina: 'despesa-form', id: m.ref });

  return (
    <>
      <Cabecalho
        titulo="Faturamento"
        subtitulo="Entradas pela data em que o dinheiro foi recebido; saídas pela data da despesa."
        acoes={
          <button type="button" className="btn-secundario" disabled={movimentosNoPeriodo === 0} onClick={exportar}>
            <FileSpreadsheet size={16} /> Exportar planilha
          </button>
        }
      />
      <div className="space-y-4 px-8 py-6">
        <div className="flex flex-wrap items-end justify-between gap-3">
          <SeletorPeriodo valor={periodo} aoMudar={setPeriodo} />
          <div role="radiogroup" aria-label="Tipo" className="inline-flex rounded-md bg-slate-100 p-1">
            {OPCOES_TIPO.map((opcao) => (
              <button
                key={opcao.valor}
                type="button"
                role="radio"
                aria-checked={tipo === opcao.valor}
                className={`rounded px-3 py-1 text-sm font-medium transition-colors ${
                  tipo === opcao.valor ? 'bg-white text-slate-900 shadow-sm' : 'text-slate-600 hover:text-slate-700'
                }`}
                onClick={() => setTipo(opcao.valor)}
              >
                {opcao.rotulo}
              </button>
            ))}
          </div>
        </div>

        <div className="grid grid-cols-3 gap-4">
          <Indicador rotulo="Entradas" valor={formatarMoeda(totais?.entradas ?? 0)} cor="emerald-700" icone={ArrowUpRight} />
          <Indicador rotulo="Saídas" valor={formatarMoeda(totais?.saidas ?? 0)} cor="red-700" icone={ArrowDownRight} />
          <Indicador
            rotulo="Saldo"
            valor={formatarMoeda(totais?.saldo ?? 0)}
            cor={totais && totais.saldo < 0 ? 'red-700' : 'slate-900'}
            icone={Wallet}
          />
        </div>

        {lista && (
          <div className="cartao overflow-hidden">
            {lista.fonte.quantidade === 0 ? (
              <Vazio icone={Wallet} texto="Nenhuma movimentação no período." />
            ) : (
              <table className="tabela">
                <thead>
                  <tr>
                    <th>Data</th>
                    <th>Cliente / Fornecedor</th>
                    <th>Detalhe</th>
                    <th className="text-right">Valor</th>
                  </tr>
                </thead>
                <tbody ref={janela.ref}>
                  {janela.antes}
                  {/* Two receipts of one installment on one day read the same, so rows are keyed by place. */}
                  {janela.visiveis.map((m, indice) => (
                    <tr
                      key={indice}
                      className="cursor-pointer hover:bg-slate-50"
                      onClick={() => abrir(m)}
                    >
                      <td className="whitespace-nowrap">{formatarData(m.data)}</td>
                      <td className="font-medium">{m.descricao}</td>
                      <td className="text-slate-500">{m.detalhe}</td>
                      <td
                        className={`text-right font-medium whitespace-nowrap tabular-nums ${
                          m.tipo === 'entrada' ? 'text-emerald-700' : 'text-red-700'
                        }`}
                      >
                        {m.tipo === 'entrada' ? '+' : '\u2212'} {formatarMoeda(m.valor)}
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
