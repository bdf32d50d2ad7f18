import { Suspense, useCallback, useEffect, useRef, useState } from 'react';
import { lerEmpresa } from '../data/banco';
import { fazerBackupAutomatico } from '../settings/backup';
import { BarraLateral } from './BarraLateral';
import { LimiteErro } from './LimiteErro';
import type { Rota } from '../screens/comum/rota';
import { identidadeTela, ROTAS } from './rotas';
import { ContextoNavegacao, type Navegar } from '../screens/comum/servicos';
import { ATALHOS, atalhoDaTecla } from '../screens/comum/atalhos';
import { alvoDoFoco, formularioASalvar } from './foco';

/** The application itself: sidebar and the one screen of the current route. */
export function Moldura() {
  // The counter changes on every navigation, also to the page already shown,
  // so the scroll and the company name follow each one.
  const [estado, setEstado] = useState<{ rota: Rota; vez: number }>({ rota: { pagina: 'painel' }, vez: 0 });
  const [nomeEmpresa, setNomeEmpresa] = useState('');
  const conteudo = useRef<HTMLElement>(null);

  useEffect(() => {
    // The backup reports its own outcome; the frame neither waits nor cares.
    fazerBackupAutomatico().catch(() => undefined);
  }, []);

  useEffect(() => {
    if (conteudo.current) conteudo.current.scrollTop = 0;
    let vigente = true;
    void lerEmpresa().then((empresa) => {
      if (vigente) setNomeEmpresa(empresa?.nome ?? '');
    });
    return () => {
      vigente = false;
    };
  }, [estado.vez]);

  useEffect(() => {
    const tela = conteudo.current;
    if (!tela) return;
    // A screen that placed the focus itself, or opened a dialog (some are drawn
    // outside it), keeps it. Screens that read their record first draw their
    // heading later, so the frame waits for it.
    const focar = () => {
      const ativo = document.activeElement;
      if (tela.contains(ativo) || ativo?.closest('[role=dialog]')) return true;
      const alvo = alvoDoFoco(tela);
      alvo?.focus({ preventScroll: true });
      return alvo !== null;
    };
    if (focar()) return;
    const observador = new MutationObserver(() => {
      if (focar()) observador.disconnect();
    });
    observador.observe(tela, { childList: true, subtree: true });
    return () => observador.disconnect();
  }, [estado.vez]);

  const navegar = useCallback<Navegar>((rota) => setEstado((atual) => ({ rota, vez: atual.vez + 1 })), []);

  useEffect(() => {
    const aoTeclar = (evento: KeyboardEvent) => {
      const atalho = atalhoDaTecla(evento);
      if (atalho === undefined) return;
      if (atalho === 'salvar') {
        const formulario = formularioASalvar(conteudo.current);
        if (!formulario) return;
        evento.preventDefault();
        formulario.requestSubmit();
        return;
      }
      // An open dialog is finished or closed before the screen behind it changes.
      if (document.querySelector('[role=dialog]')) return;
      evento.preventDefault();
      if (atalho === 'novaVenda') navegar({ pagina: 'venda-form' });
      else if (atalho === 'novoCliente') navegar({ pagina: 'clientes', novoCliente: true });
      else {
        const busca = conteudo.current?.querySelector<HTMLInputElement>(`[aria-keyshortcuts="${ATALHOS.buscar.aria}"]`);
        busca?.focus();
        busca?.select();
      }
    };
    window.addEventListener('keydown', aoTeclar);
    return () => window.removeEventListener('keydown', aoTeclar);
  }, [navegar]);

  const { rota } = estado;
  const Tela = ROTAS[rota.pagina];

  return (
    <ContextoNavegacao.Provider value={navegar}>
      <div className="flex h-full">
        <BarraLateral nomeEmpresa={nomeEmpresa} pagina={rota.pagina} aoEscolher={(pagina) => navegar({ pagina })} />
        <main id="conteudo" ref={conteudo} className="h-full min-w-0 flex-1 overflow-y-auto">
          <LimiteErro reinicio={estado.vez}>
            {/* A boundary of each screen's own: the screen left goes at once, never kept while the next one's code arrives. */}
            <Suspense key={identidadeTela(rota)} fallback={null}>
              {Tela && <Tela rota={rota} />}
            </Suspense>
          </LimiteErro>
        </main>
      </div>
    </ContextoNavegacao.Provider>
  );
}
