import { useCallback, useEffect, useRef, useState } from 'react';
import { PainelMarca } from '../screens/configuracoes/PainelMarca';
import { TelaPrimeiroUso } from '../screens/configuracoes/TelaPrimeiroUso';
import { TelaSenha } from '../screens/configuracoes/TelaSenha';
import { TelaBancoDanificado } from '../screens/configuracoes/TelaBancoDanificado';
import { mostrarAvisoDeInicio } from './avisoDeInicio';
import { avaliarFase, type Fase } from './fase';
import { textoDoErro } from '../data/textoDoErro';
import { verificarIntegridade } from '../data/integridade';
import { Moldura } from './Moldura';
import { ProvedorInterface } from './ProvedorInterface';
import { useInterface } from '../screens/comum/servicos';

const ESPERA_VERIFICACAO = 1500;

export function Raiz() {
  return (
    <ProvedorInterface>
      <Fases />
    </ProvedorInterface>
  );
}

function Fases() {
  const [fase, setFase] = useState<Fase>({ fase: 'carregando' });
  const [falha, setFalha] = useState<string>();
  const { avisar } = useInterface();

  useEffect(() => {
    void mostrarAvisoDeInicio(avisar);
  }, [avisar]);

  const decidir = useCallback((pularSenha: boolean) => {
    setFalha(undefined);
    void avaliarFase(pularSenha).then(setFase, (erro: unknown) => {
      setFalha(textoDoErro(erro));
      // The catcher logs it and shows the notice, as for any failure no screen handles.
      throw erro;
    });
  }, []);

  // Reading the whole file takes most of a second on a large shop: it starts once the first
  // screen has had its reads, once per start, and a damaged page found leads to the backups as
  // a damaged start does.
  const aberto = fase.fase !== 'carregando' && fase.fase !== 'danificado';
  const verificado = useRef(false);
  useEffect(() => {
    if (!aberto || verificado.current) return;
    const espera = setTimeout(() => {
      verificado.current = true;
      void verificarIntegridade().then((motivo) => {
        if (motivo !== undefined) setFase({ fase: 'danificado', motivo });
      });
    }, ESPERA_VERIFICACAO);
    return () => clearTimeout(espera);
  }, [aberto]);

  useEffect(() => decidir(false), [decidir]);

  switch (fase.fase) {
    case 'carregando':
      // Without this panel a database that cannot be opened would leave a blank
      // window once the notice is gone, with nothing to click to try again.
      return falha === undefined ? null : (
        <PainelMarca largura={448}>
          <div className="rounded-md bg-red-50 px-3 py-2 text-red-700">{falha}</div>
          <div className="mt-4 flex justify-end">
            <button type="button" className="btn-primario" onClick={() => decidir(false)}>
              Tentar novamente
            </button>
          </div>
        </PainelMarca>
      );
    case 'primeiro':
      return <TelaPrimeiroUso aoConcluir={() => decidir(true)} />;
    case 'senha':
      return <TelaSenha hash={fase.hash} aoEntrar={() => decidir(true)} />;
    case 'liberado':
      return <Moldura />;
    case 'danificado':
      return <TelaBancoDanificado motivo={fase.motivo} aoRestaurar={() => decidir(false)} />;
  }
}
