import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, it, vi } from 'vitest';
import type { EntradaPlano } from '../data/tipos';
import { gerador } from '../testes/gerador';
import { aposAQueda, PRAZO_DE_QUEDAS } from '../testes/servidor';
import { gerarParcelas } from './parcelas';

const SEMENTE = 424242;
const QUEDAS = 20;
const PARCELAS_DO_PLANO = 120;
const PARCELAS_DO_RECEBIMENTO = 100;

// After a crash the shared connection of the data layer points at a dead server, so every
// server gets a fresh module graph: host link, data layer and receipts module.
async function modulos() {
  vi.resetModules();
  return {
    servidor: await import('../testes/servidor'),
    banco: await import('../data/banco'),
    recebimentos: await import('./recebimentos'),
    invariantes: await import('../testes/invariantes'),
  };
}
type Modulos = Awaited<ReturnType<typeof modulos>>;

// Every server started registers its own clean-up on exit.
process.setMaxListeners(2 * QUEDAS + 10);

const pastas: string[] = [];
afterAll(async () => {
  for (const pasta of pastas) await rm(pasta, { recursive: true, force: true });
});

const plano: EntradaPlano[] = gerarParcelas({
  forma: 'parcelado',
  total: 12345.67,
  dataVenda: '2024-01-10',
  entrada: 345.67,
  parcelas: PARCELAS_DO_PLANO,
  primeiroVencimento: '2024-02-29',
});

/** One long operation: what it writes, and how to tell whether it is all there or not there at all. */
interface Operacao {
  nome: string;
  preparar(m: Modulos): Promise<number>;
  executar(m: Modulos, alvo: number): Promise<unknown>;
  /** 'inteira' or 'ausente'; anything else is a torn write. */
  estado(m: Modulos, alvo: number): Promise<string>;
}

async function novoCliente(m: Modulos): Promise<number> {
  return Number((await m.banco.executar("INSERT INTO clientes (nome) VALUES ('Cliente')")).lastInsertId);
}

async function novaVenda(m: Modulos, clienteId: number): Promise<number> {
  return Number(
    (
      await m.banco.executar(
        "INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, '2024-01-10', 0, 'parcelado')",
        [clienteId],
      )
    ).lastInsertId,
  );
}

const OPERACOES: Operacao[] = [
  {
    nome: `plano de ${PARCELAS_DO_PLANO} parcelas com entrada`,
    preparar: async (m) => novaVenda(m, await novoCliente(m)),
    executar: async (m, vendaId) => {
      const venda = await m.banco.lerVenda(vendaId);
      return m.recebimentos.gravarParcelas(vendaId, plano, { clienteId: Number(venda?.cliente_id), meio: 'Pix' });
    },
    estado: async (m, vendaId) => {
      const [linha] = await m.banco.consulta<{ parcelas: number; pagas: number; recebimentos: number }>(
        "SELECT COUNT(*) AS parcelas, COALESCE(SUM(p.status = 'pago'), 0) AS pagas, (SELECT COUNT(*) FROM recebimentos r JOIN vendas v ON v.cliente_id = r.cliente_id WHERE v.id = $1) AS recebimentos FROM parcelas p WHERE p.venda_id = $1",
        [vendaId],
      );
      if (linha.parcelas === 0 && linha.recebimentos === 0) return 'ausente';
      if (linha.parcelas === plano.length && linha.pagas === 1 && linha.recebimentos === 1) return 'inteira';
      return `parcial: ${JSON.stringify(linha)}`;
    },
  },
  {
    nome: `recebimento espalhado por ${PARCELAS_DO_RECEBIMENTO} parcelas`,
    preparar: async (m) => {
      const clienteId = await novoCliente(m);
      const vendaId = await novaVenda(m, clienteId);
      const parcelas = gerarParcelas({
        forma: 'parcelado',
        total: 10 * PARCELAS_DO_RECEBIMENTO,
        dataVenda: '2024-01-10',
        entrada: 0,
        parcelas: PARCELAS_DO_RECEBIMENTO,
        primeiroVencimento: '2024-01-31',
      });
      await m.recebimentos.gravarParcelas(vendaId, parcelas, { clienteId, meio: '' });
      return clienteId;
    },
    executar: (m, clienteId) =>
      m.recebimentos.receberDoCliente({ clienteId, valor: 10 * PARCELAS_DO_RECEBIMENTO, data: '2024-06-01', meio: 'Pix' }),
    estado: async (m, clienteId) => {
      const [linha] = await m.banco.consulta<{ recebimentos: number; alocacoes: number; pagas: number }>(
        "SELECT (SELECT COUNT(*) FROM recebimentos WHERE cliente_id = $1) AS recebimentos, (SELECT COUNT(*) FROM recebimento_parcelas rp JOIN recebimentos r ON r.id = rp.recebimento_id WHERE r.cliente_id = $1) AS alocacoes, (SELECT COUNT(*) FROM parcelas p JOIN vendas v ON v.id = p.venda_id WHERE v.cliente_id = $1 AND p.status = 'pago') AS pagas",
        [clienteId],
      );
      if (linha.recebimentos === 0 && linha.alocacoes === 0 && linha.pagas === 0) return 'ausente';
      const todas = PARCELAS_DO_RECEBIMENTO;
      if (linha.recebimentos === 1 && linha.alocacoes === todas && linha.pagas === todas) return 'inteira';
      return `parcial: ${JSON.stringify(linha)}`;
    },
  },
];

const esperar = (ms: number) => new Promise((pronto) => setTimeout(pronto, ms));

it(`survives ${QUEDAS} SIGKILLs in the middle of long writes (seed ${SEMENTE})`, async () => {
  const dados = await mkdtemp(join(tmpdir(), 'quintabel-queda-'));
  const documentos = await mkdtemp(join(tmpdir(), 'quintabel-queda-doc-'));
  pastas.push(dados, documentos);
  const iniciar = async () => {
    const m = await modulos();
    return { m, servidor: await m.servidor.iniciarServidor({ dados, documentos }) };
  };

  // A full run of each operation, untouched, tells how long it takes here.
  const duracao: number[] = [];
  {
    const { m, servidor } = await iniciar();
    for (const op of OPERACOES) {
      const alvo = await op.preparar(m);
      const inicio = performance.now();
      await op.executar(m, alvo);
      duracao.push(performance.now() - inicio);
      expect(await op.estado(m, alvo)).toBe('inteira');
    }
    await servidor.parar();
  }

  const g = gerador(SEMENTE);
  const desfechos: string[] = [];
  for (let i = 0; i < QUEDAS; i++) {
    const op = OPERACOES[i % OPERACOES.length];
    const atraso = g.proximo() * duracao[i % OPERACOES.length];
    const { m, servidor } = await iniciar();
    const alvo = await op.preparar(m);
    const emCurso = op.executar(m, alvo).catch(() => undefined);
    await esperar(atraso);
    await servidor.matar();
    await aposAQueda(emCurso);

    const depois = await iniciar();
    const [{ integrity_check }] = await depois.m.banco.consulta<{ integrity_check: string }>('PRAGMA integrity_check');
    expect(integrity_check, `queda ${i}`).toBe('ok');
    expect(await depois.m.invariantes.violacoes(depois.m.banco.consulta), `queda ${i}`).toEqual([]);
    const estado = await op.estado(depois.m, alvo);
    expect(['inteira', 'ausente'], `queda ${i} (${op.nome}, ${atraso.toFixed(0)} ms): ${estado}`).toContain(estado);
    desfechos.push(estado);
    await depois.servidor.parar();
  }
  // The kills fall within the measured run, so some of them must have caught it before its commit.
  expect(desfechos).toContain('ausente');
}, PRAZO_DE_QUEDAS);
