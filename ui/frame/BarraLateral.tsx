import logo from '../assets/logo.svg';
import { GRUPOS_NAVEGACAO, ITEM_CONFIGURACOES, itemAtivo, type ItemNavegacao } from './navegacao';
import type { Pagina } from '../screens/comum/rota';
import { LINHA_DE_ATALHOS } from '../screens/comum/atalhos';

interface Props {
  nomeEmpresa: string;
  pagina: Pagina;
  aoEscolher: (rota: Pagina) => void;
}

export function BarraLateral({ nomeEmpresa, pagina, aoEscolher }: Props) {
  const ativo = itemAtivo(pagina);
  const botao = (item: ItemNavegacao) => (
    <BotaoNavegacao key={item.rota} item={item} ativo={item.rota === ativo} aoEscolher={aoEscolher} />
  );

  return (
    <aside className="flex h-full w-60 shrink-0 flex-col bg-marca-900 text-slate-300">
      <div className="flex items-center gap-2.5 px-5 pt-5 pb-6">
        <div className="size-9 shrink-0 rounded-md bg-white p-1">
          <img src={logo} alt="" className="size-full" />
        </div>
        <div className="min-w-0">
          <div className="font-semibold text-white">Quintabel</div>
          <div className="truncate text-xs text-slate-400" title={nomeEmpresa}>
            {nomeEmpresa}
          </div>
        </div>
      </div>
      <nav className="flex flex-1 flex-col gap-5 overflow-y-auto px-3">
        {GRUPOS_NAVEGACAO.map((grupo, indice) => (
          <div key={grupo.titulo ?? indice}>
            {grupo.titulo && (
              <div className="mb-1.5 px-3 text-[11px] leading-4 font-semibold tracking-wider text-slate-400 uppercase">
                {grupo.titulo}
              </div>
            )}
            <div className="flex flex-col gap-0.5">{grupo.itens.map(botao)}</div>
          </div>
        ))}
      </nav>
      <div className="border-t border-white/10 p-3">
        <p className="px-3 pb-2 text-[11px] leading-4 text-slate-400">{LINHA_DE_ATALHOS}</p>
        {botao(ITEM_CONFIGURACOES)}
      </div>
    </aside>
  );
}

interface PropsBotao {
  item: ItemNavegacao;
  ativo: boolean;
  aoEscolher: (rota: Pagina) => void;
}

function BotaoNavegacao({ item, ativo, aoEscolher }: PropsBotao) {
  const Icone = item.icone;
  return (
    <button
      type="button"
      aria-current={ativo ? 'page' : undefined}
      onClick={() => aoEscolher(item.rota)}
      className={`flex w-full items-center gap-2.5 rounded-md px-3 py-2 text-left font-medium transition-colors ${
        ativo ? 'bg-white/10 text-white' : 'hover:bg-white/5 hover:text-white'
      }`}
    >
      <Icone size={16} strokeWidth={1.75} className={ativo ? 'shrink-0 text-destaque' : 'shrink-0'} />
      {item.nome}
    </button>
  );
}
