// A data folder the program may not write (permissions taken away between two runs): the
// sale is refused with one notice, what was stored stays whole, and once the folder is
// writable again the program saves without being restarted.

import { chmod, mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, it, vi } from 'vitest';
import type { PedidoVenda } from '../sales/salvarVenda';
import { CONTRA_O_WINDOWS } from './servidor';

async function modulos() {
  vi.resetModules();
  return {
    servidor: await import('./servidor'),
    banco: await import('../data/banco'),
    vendas: await import('../sales/salvarVenda'),
    tentar: await import('../screens/comum/tentar'),
  };
}

const pastas: string[] = [];
afterAll(async () => {
  for (const pasta of pastas) {
    await chmod(pasta, 0o755).catch(() => undefined);
    await rm(pasta, { recursive: true, force: true });
  }
});

function pedido(clienteId: number, observacao: string): PedidoVenda {
  return {
    clienteId,
    dataVenda: '2024-03-05',
    itens: [{ quantidade: 1, descricao: 'Revisão', valor_unitario: 480, subtotal: 480 }],
    forma: 'parcelado',
    meio: 'Pix',
    observacao,
    entrada: 0,
    parcelas: 6,
    primeiroVencimento: '2024-04-05',
    recalcular: true,
  };
}

/** Every file of the data folder and the folder itself, read-only or writable again. */
async function permitirEscrita(dados: string, sim: boolean): Promise<void> {
  for (const nome of await readdir(dados)) await chmod(join(dados, nome), sim ? 0o644 : 0o444);
  await chmod(dados, sim ? 0o755 : 0o555);
}

// Under Wine the Wine server opens the files, with the test's root rights: the folder's
// permissions cannot be taken away from the Windows program.
it.skipIf(CONTRA_O_WINDOWS)('a read-only data folder refuses the sale with one notice, loses nothing, and saves once writable again', async () => {
  const dados = await mkdtemp(join(tmpdir(), 'quintabel-somente-leitura-'));
  const documentos = await mkdtemp(join(tmpdir(), 'quintabel-somente-leitura-doc-'));
  pastas.push(dados, documentos);

  let m = await modulos();
  let servidor = await m.servidor.iniciarServidor({ dados, documentos, comoUsuario: true });
  const clienteId = Number((await m.banco.executar("INSERT INTO clientes (nome) VALUES ('Ana')")).lastInsertId);
  await m.vendas.salvarVenda(pedido(clienteId, 'antes'));
  const guardado = () => m.banco.consulta('SELECT v.observacao, COUNT(p.id) AS parcelas, SUM(p.valor) AS soma FROM vendas v JOIN parcelas p ON p.venda_id = v.id GROUP BY v.id ORDER BY v.id');
  const antes = await guardado();
  await servidor.parar();

  await permitirEscrita(dados, false);
  m = await modulos();
  servidor = await m.servidor.iniciarServidor({ dados, documentos, comoUsuario: true });
  try {
    const avisar = vi.fn();
    expect(await m.tentar.criarTentar(avisar)(() => m.vendas.salvarVenda(pedido(clienteId, 'somente leitura')))).toBe(false);
    // Opening the database writes (its journal), so the data layer cannot open it at all.
    expect(avisar.mock.calls).toEqual([
      [
        'Não foi possível abrir o banco de dados: A pasta dos dados do Quintabel não permite gravação (attempt to write a readonly database).',
        'erro',
      ],
    ]);
    expect((await readdir(dados)).sort()).toEqual(['diagnostico.log', 'quintabel.db']);

    await permitirEscrita(dados, true);
    const depois = vi.fn();
    expect(await m.tentar.criarTentar(depois)(() => m.vendas.salvarVenda(pedido(clienteId, 'depois')))).toBe(true);
    expect(depois.mock.calls).toEqual([]);
    expect(await guardado()).toEqual([...antes, { observacao: 'depois', parcelas: 6, soma: 480 }]);
    const [{ integrity_check }] = await m.banco.consulta<{ integrity_check: string }>('PRAGMA integrity_check');
    expect(integrity_check).toBe('ok');
  } finally {
    await permitirEscrita(dados, true);
    await servidor.parar();
  }
});
