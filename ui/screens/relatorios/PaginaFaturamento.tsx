import { useEffect, useState } from 'react';
import { ArrowDownRight, ArrowUpRight, FileSpreadsheet, Wallet } from 'lucide-react';
import { formatarData, formatarMoeda, hoje } from '../../data/formatos';
import { Cabecalho } from '../comum/Cabecalho';
import { Indicador } from '../comum/Indicador';
import { useInterface } from '../comum/servicos';
import { Vazio } from '../comum/Vazio';
import { useJanelaDeLinhas } from '../comum/useJanelaDeLinhas';
import { exportarCsv } from '../../documents/exportarCsv';
import {
  lerMovimentos,
  linhasCsvFaturamento,
  nomeCsvFaturamento,
  totaisFaturamento,
  type Movimento,
  type TipoMovimento,
} from '../../documents/faturamento';
import type { Periodo } from '../../documents/periodo';
import { SeletorPeriodo } from './SeletorPeriodo';

type FiltroTipo = 'tudo' | TipoMovimento;

const OPCOES_TIPO: readonly { valor: FiltroTipo; rotulo: string }[] = [
  { valor: 'tudo', rotulo: 'Tudo' },
  { valor: 'entrada', rotulo: 'Entradas' },
  { valor: 'saida', rotulo: 'Saídas' },
];

export function PaginaFaturamento() {
  const { navegar, tentar } = useInterface();
  const [periodo, setPeriodo] = useState<Periodo>(() => ({ inicio: hoje(), fim: hoje() }));
  const [movimentos, setMovimentos] = useState<Movimento[]>([]);
  const [tipo, setTipo] = useState<FiltroTipo>('tudo');
  const { inicio, fim } = periodo;

  useEffect(() => {
    // An answer for a period no longer chosen must not overwrite the current one. A failed
    // read is left to the window's catcher and the list keeps what it showed.
    let vigente = true;
    void lerMovimentos({ inicio, fim }).then((lista) => {
      if (vigente) setMovimentos(lista);
    });
    return () => {
      vigente = false;
    };
  }, [inicio, fim]);

  const totais = totaisFaturamento(movimentos);
  const visiveis = tipo === 'tudo' ? movimentos : movimentos.filter((m) => m.tipo === tipo);
  const janela = useJanelaDeLinhas(visiveis);

  const exportar = () =>
    tentar(() => exportarCsv(nomeCsvFaturamento({ inicio, fim }), linhasCsvFaturamento(movimentos)));

  const abrir = (m: Movimento) =>
    navegar(m.tipo === 'entrada' ? { pagina: 'venda', id: m.ref } : { pagina: 'despesa-form', id: m.ref });

  return (
    <>
      <Cabecalho
        titulo="Faturamento"
        subtitulo="Entradas pela data em que o dinheiro foi recebido; saídas pela data da despesa."
        acoes={
          <button type="button" className="btn-secundario" disabled={movimentos.length === 0} onClick={exportar}>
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
          <Indicador rotulo="Entradas" valor={formatarMoeda(totais.entradas)} cor="emerald-700" icone={ArrowUpRight} />
          <Indicador rotulo="Saídas" valor={formatarMoeda(totais.saidas)} cor="red-700" icone={ArrowDownRight} />
          <Indicador
            rotulo="Saldo"
            valor={formatarMoeda(totais.saldo)}
            cor={totais.saldo < 0 ? 'red-700' : 'slate-900'}
            icone={Wallet}
          />
        </div>

        <div className="cartao overflow-hidden">
          {visiveis.length === 0 ? (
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
      </div>
    </>
  );
}
