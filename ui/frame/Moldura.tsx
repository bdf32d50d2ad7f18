import { Suspense, useCallback, useEffect, useRef, useState } from 'react';
import { lerEmpresa } from '../data/banco';
import { fazerBackupAutomatico } from '../settings/backup';
import { BarraLateral } from './BarraLateral';
import { LimiteErro } from './LimiteErro';
import type { Rota } from '../screens/comum/rota';
import { identidadeTela, ROTAS } from './rotas';
import { ContextoNavegacao, type Navegar } from '../screens/comum/servicos';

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

  const navegar = useCallback<Navegar>((rota) => setEstado((atual) => ({ rota, vez: atual.vez + 1 })), []);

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
