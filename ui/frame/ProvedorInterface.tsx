import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Avisos } from './Avisos';
import { DialogoConfirmacao } from './DialogoConfirmacao';
import { LimiteErro } from './LimiteErro';
import { relatarNaoTratado } from '../screens/comum/relatarNaoTratado';
import type { Avisar, Aviso, Confirmar, PedidoConfirmacao } from '../data/interacao';
import { ContextoAvisos } from '../screens/comum/servicos';
import { criarTentar } from '../screens/comum/tentar';

const DURACAO_AVISO = { ok: 3000, erro: 7000 };

interface Pendente {
  chave: number;
  pedido: PedidoConfirmacao;
  resolver: (sim: boolean) => void;
}

/** Notices, confirmations and the catcher of unhandled errors, for every phase. */
export function ProvedorInterface({ children }: { children: ReactNode }) {
  const [avisos, setAvisos] = useState<Aviso[]>([]);
  const [pendente, setPendente] = useState<Pendente | null>(null);
  // The pending answer lives in a ref too, so a second request can settle the
  // first one (only one dialog is shown) without a side effect inside a state update.
  const pendenteAtual = useRef<Pendente | null>(null);

  // Removals still pending when the provider goes away are cancelled with it,
  // so no timer outlives the page that set it.
  const remocoes = useRef(new Set<number>());
  useEffect(() => {
    const pendentes = remocoes.current;
    return () => {
      for (const remocao of pendentes) window.clearTimeout(remocao);
    };
  }, []);

  const avisar = useCallback<Avisar>((texto, tipo = 'ok') => {
    const id = Date.now() + Math.random();
    setAvisos((lista) => [...lista, { id, texto, tipo }]);
    const remocao = window.setTimeout(() => {
      remocoes.current.delete(remocao);
      setAvisos((lista) => lista.filter((aviso) => aviso.id !== id));
    }, DURACAO_AVISO[tipo]);
    remocoes.current.add(remocao);
  }, []);

  const confirmar = useCallback<Confirmar>(
    (pedido) =>
      new Promise<boolean>((resolver) => {
        pendenteAtual.current?.resolver(false);
        const novo = { chave: Date.now() + Math.random(), pedido, resolver };
        pendenteAtual.current = novo;
        setPendente(novo);
      }),
    [],
  );

  const responder = useCallback((sim: boolean) => {
    const atual = pendenteAtual.current;
    pendenteAtual.current = null;
    setPendente(null);
    atual?.resolver(sim);
  }, []);

  useEffect(() => {
    const aoRejeitar = (evento: PromiseRejectionEvent) => relatarNaoTratado(evento.reason, avisar);
    const aoFalhar = (evento: ErrorEvent) => relatarNaoTratado(evento.error ?? evento.message, avisar);
    window.addEventListener('unhandledrejection', aoRejeitar);
    window.addEventListener('error', aoFalhar);
    return () => {
      window.removeEventListener('unhandledrejection', aoRejeitar);
      window.removeEventListener('error', aoFalhar);
    };
  }, [avisar]);

  const servicos = useMemo(() => ({ avisar, confirmar, tentar: criarTentar(avisar) }), [avisar, confirmar]);

  return (
    <ContextoAvisos.Provider value={servicos}>
      <LimiteErro>{children}</LimiteErro>
      {pendente && <DialogoConfirmacao key={pendente.chave} pedido={pendente.pedido} responder={responder} />}
      <Avisos avisos={avisos} />
    </ContextoAvisos.Provider>
  );
}
