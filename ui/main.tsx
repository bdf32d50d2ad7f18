import { useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';

// Placeholder page until the frame lands: proves the host serves the page and
// that the SQL bridge answers.
type Pedido = Record<string, unknown>;
declare global {
  interface Window {
    webkit?: { messageHandlers?: { quintabel?: { postMessage(m: string): Promise<unknown> } } };
  }
}

async function pedir(pedido: Pedido): Promise<unknown> {
  const canal = window.webkit?.messageHandlers?.quintabel;
  if (canal) return JSON.parse(String(await canal.postMessage(JSON.stringify(pedido))));
  const r = await fetch('/api', { method: 'POST', body: JSON.stringify(pedido), credentials: 'same-origin' });
  const corpo = (await r.json()) as { ok?: unknown; erro?: string };
  if (corpo.erro !== undefined) throw corpo.erro;
  return corpo.ok;
}

const log = (texto: string) => void pedir({ tipo: 'comando', nome: 'registrar_log', args: { texto } }).catch(() => {});

function Pagina() {
  const [estado, setEstado] = useState('abrindo o banco…');
  useEffect(() => {
    log('tela carregada');
    (async () => {
      const db = 'sqlite:quintabel.db';
      await pedir({ tipo: 'sql', op: 'load', db });
      const [linha] = (await pedir({
        tipo: 'sql',
        op: 'select',
        db,
        query: 'SELECT (SELECT COUNT(*) FROM clientes) AS clientes, (SELECT MAX(version) FROM _migrations) AS versao',
        values: [],
      })) as { clientes: number; versao: number }[];
      log(`banco aberto: migração ${linha.versao}, ${linha.clientes} clientes`);
      setEstado(`Esquema na versão ${linha.versao}`);
    })().catch((e: unknown) => setEstado(`Erro: ${String(e)}`));
  }, []);
  return <p style={{ fontFamily: 'sans-serif', padding: 24 }}>Quintabel — {estado}</p>;
}

createRoot(document.getElementById('raiz')!).render(<Pagina />);
