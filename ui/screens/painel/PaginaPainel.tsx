import { useEffect, useState } from 'react';
import {
  ArrowDownRight,
  ArrowUpRight,
  CalendarClock,
  FileText,
  Plus,
  Receipt,
  ShoppingCart,
  TriangleAlert,
  Users,
  Wallet,
} from 'lucide-react';
import { arredondar, formatarMoeda, hoje } from '../../data/formatos';
import { Indicador } from '../comum/Indicador';
import { useInterface } from '../comum/servicos';
import { mesPorExtenso, saudacao, type LinhaPainel, type ResumoMes } from '../../sales/painel';
import type { MesGrafico } from '../../sales/graficoMeses';
import { leiturasDoPainel } from '../../sales/leiturasDoPainel';
import { BotaoCobrar } from '../vendas/BotaoCobrar';
import { GraficoMeses } from './GraficoMeses';
import { ListaPainel } from './ListaPainel';
import { ATALHOS, comAtalho } from '../comum/atalhos';

// A window left open overnight must move on to the new day's figures and the greeting to
// the hour, even when nobody touches it.
const REDESENHO_MS = 60_000;

export function PaginaPainel() {
  const { navegar } = useInterface();
  const [, setRelogio] = useState(0);
  const [nomeEmpresa, setNomeEmpresa] = useState('');
  const [resumo, setResumo] = useState<ResumoMes>();
  const [vencidas, setVencidas] = useState<LinhaPainel[]>([]);
  const [aVencer, setAVencer] = useState<LinhaPainel[]>([]);
  const [meses, setMeses] = useState<MesGrafico[]>();

  useEffect(() => {
    const relogio = window.setInterval(() => setRelogio((vez) => vez + 1), REDESENHO_MS);
    return () => window.clearInterval(relogio);
  }, []);

  const dia = hoje();

  // Failed reads are left to the frame's catcher; each block keeps what it showed.
  useEffect(() => {
    let vigente = true;
    const aplicar =
      <T,>(definir: (valor: T) => void) =>
      (valor: T) => {
        if (vigente) definir(valor);
      };
    const leituras = leiturasDoPainel(dia);
    void leituras.empresa.then(aplicar((empresa) => setNomeEmpresa(empresa?.nome ?? '')));
    void leituras.resumo.then(aplicar((linha) => linha && setResumo(linha)));
    void leituras.vencidas.then(aplicar(setVencidas));
    void leituras.aVencer.then(aplicar(setAVencer));
    void leituras.meses.then(aplicar(setMeses));
    return () => {
      vigente = false;
    };
  }, [dia]);

  const mes = mesPorExtenso(dia);
  // Rounded so that sums equal to the cent but apart in the last binary digit read R$ 0,00,
  // not a red "-R$ 0,00".
  const saldo = resumo && arredondar(resumo.recebido - resumo.despesas);
  const abrirVenda = (id: number) => navegar({ pagina: 'venda', id });
  const verParcelas = () => navegar({ pagina: 'parcelas' });

  return (
    <div className="flex flex-col gap-6 px-8 py-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div className="min-w-0">
          <h1 tabIndex={-1} className="text-2xl font-semibold text-slate-900 outline-none">{saudacao(new Date().getHours())}</h1>
          <p className="mt-0.5 text-slate-500">{`${nomeEmpresa} · resumo de ${mes}`}</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <button type="button" className="btn-secundario" onClick={() => navegar({ pagina: 'clientes' })}>
            <Users size={16} /> Clientes
          </button>
          <button type="button" className="btn-secundario" onClick={() => navegar({ pagina: 'despesa-form' })}>
            <Receipt size={16} /> Despesa
          </button>
          <button type="button" className="btn-secundario" onClick={() => navegar({ pagina: 'orcamento-form' })}>
            <FileText size={16} /> Orçamento
          </button>
          <button
            type="button"
            className="btn-primario"
            title={comAtalho('Nova venda', 'novaVenda')}
            aria-keyshortcuts={ATALHOS.novaVenda.aria}
            onClick={() => navegar({ pagina: 'venda-form' })}
          >
            <Plus size={16} /> Nova venda
          </button>
        </div>
      </div>

      {resumo && (
        <div className="grid grid-cols-4 gap-4">
          <Indicador
            rotulo={`Recebido em ${mes}`}
            valor={formatarMoeda(resumo.recebido)}
            icone={ArrowUpRight}
            cor="emerald-700"
            detalhe={`${resumo.qtd_vendas} venda(s) · ${formatarMoeda(resumo.vendas)} vendidos`}
          />
          <Indicador
            rotulo={`Despesas em ${mes}`}
            valor={formatarMoeda(resumo.despesas)}
            icone={ArrowDownRight}
            cor="red-700"
          />
          <Indicador
            rotulo="Saldo do mês"
            valor={formatarMoeda(saldo)}
            icone={Wallet}
            cor={saldo !== undefined && saldo < 0 ? 'red-700' : 'slate-900'}
            detalhe="Recebido − despesas"
          />
          <Indicador
            rotulo="A receber"
            valor={formatarMoeda(resumo.a_receber)}
            icone={CalendarClock}
            cor={resumo.qtd_vencidas !== 0 ? 'amber-700' : 'slate-900'}
            detalhe={
              resumo.qtd_vencidas !== 0
                ? `${formatarMoeda(resumo.vencido)} vencido em ${resumo.qtd_vencidas} parcela(s)`
                : 'Nenhuma parcela vencida'
            }
          />
        </div>
      )}

      {meses && <GraficoMeses meses={meses} />}

      <div className="grid grid-cols-2 gap-4">
        <ListaPainel
          titulo="Parcelas vencidas"
          icone={<TriangleAlert size={16} className="text-red-600" />}
          vazio="Nenhuma parcela vencida. 👍"
          itens={vencidas}
          destaque="red-700"
          aoAbrir={abrirVenda}
          aoVerTudo={verParcelas}
          acao={(linha) => <BotaoCobrar clienteId={linha.cliente_id} />}
        />
        <ListaPainel
          titulo="Vencem nos próximos 15 dias"
          icone={<CalendarClock size={16} className="text-marca-600" />}
          vazio="Nada vencendo nos próximos dias."
          itens={aVencer}
          aoAbrir={abrirVenda}
          aoVerTudo={verParcelas}
        />
      </div>

      {resumo && resumo.orcamentos_abertos > 0 && (
        <button
          type="button"
          className="cartao flex w-full items-center gap-3 px-5 py-4 text-left transition-colors hover:bg-slate-50"
          onClick={() => navegar({ pagina: 'orcamentos' })}
        >
          <ShoppingCart size={18} className="shrink-0 text-marca-600" />
          <span className="flex-1 text-slate-700">
            <strong className="font-semibold text-slate-900">{resumo.orcamentos_abertos}</strong>
            {' orçamento(s) em aberto aguardando resposta do cliente.'}
          </span>
          <span className="shrink-0 font-medium text-marca-600">Ver orçamentos →</span>
        </button>
      )}
    </div>
  );
}
