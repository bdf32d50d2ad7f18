import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, it, vi } from 'vitest';
import type { Item } from '../data/tipos';
import { gerador } from '../testes/gerador';
import { aposAQueda, PRAZO_DE_QUEDAS } from '../testes/servidor';
import type { PedidoVenda } from './salvarVenda';

const SEMENTE = 20240229;
const QUEDAS = 16;
const PARCELAS = 120;

// After a crash the shared connection of the data layer points at a dead server, so every
// server gets a fresh module graph: host link, data layer and the sale form's saving.
async function modulos() {
  vi.resetModules();
  return {
    servidor: await import('../testes/servidor'),
    banco: await import('../data/banco'),
    vendas: await import('./salvarVenda'),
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

const itens: Item[] = [
  { quantidade: 3, descricao: 'Pneu aro 14', valor_unitario: 389.9, subtotal: 1169.7 },
  { quantidade: 1, descricao: 'Alinhamento e balanceamento', valor_unitario: 180, subtotal: 180 },
  { quantidade: 2, descricao: 'Válvula', valor_unitario: 12.35, subtotal: 24.7 },
];

/** A new sale in 120 installments with a down payment; `marca` tells this sale from the others. */
function pedido(clienteId: number, marca: string): PedidoVenda {
  return {
    clienteId,
    dataVenda: '2024-01-31',
    itens,
    forma: 'parcelado',
    meio: 'Pix',
    observacao: marca,
    entrada: 74.4,
    parcelas: PARCELAS,
    primeiroVencimento: '2024-02-29',
    recalcular: true,
  };
}

/** 'inteira' or 'ausente'; anything else is a torn write. */
async function estado(m: Modulos, clienteId: number, marca: string): Promise<string> {
  const [linha] = await m.banco.consulta<{ vendas: number; itens: number; parcelas: number; pagas: number; recebimentos: number }>(
    `SELECT (SELECT COUNT(*) FROM vendas WHERE observacao = $2) AS vendas,
            (SELECT COUNT(*) FROM itens_venda i JOIN vendas v ON v.id = i.venda_id WHERE v.observacao = $2) AS itens,
            (SELECT COUNT(*) FROM parcelas p JOIN vendas v ON v.id = p.venda_id WHERE v.observacao = $2) AS parcelas,
            (SELECT COALESCE(SUM(p.status = 'pago'), 0) FROM parcelas p JOIN vendas v ON v.id = p.venda_id WHERE v.observacao = $2) AS pagas,
            (SELECT COUNT(*) FROM recebimentos WHERE cliente_id = $1) AS recebimentos`,
    [clienteId, marca],
  );
  if (Object.values(linha).every((n) => n === 0)) return 'ausente';
  const plano = m.vendas.planoDaVenda(pedido(clienteId, marca));
  if (
    linha.vendas === 1 &&
    linha.itens === itens.length &&
    linha.parcelas === plano.length &&
    linha.pagas === 1 &&
    linha.recebimentos === 1
  ) {
    return 'inteira';
  }
  return `parcial: ${JSON.stringify(linha)}`;
}

async function novoCliente(m: Modulos): Promise<number> {
  return Number((await m.banco.executar("INSERT INTO clientes (nome) VALUES ('Cliente')")).lastInsertId);
}

const esperar = (ms: number) => new Promise((pronto) => setTimeout(pronto, ms));

it(`a sale of ${PARCELAS} installments survives ${QUEDAS} SIGKILLs while the sale form saves it (seed ${SEMENTE})`, async () => {
  const dados = await mkdtemp(join(tmpdir(), 'quintabel-queda-venda-'));
  const documentos = await mkdtemp(join(tmpdir(), 'quintabel-queda-venda-doc-'));
  pastas.push(dados, documentos);
  const iniciar = async () => {
    const m = await modulos();
    return { m, servidor: await m.servidor.iniciarServidor({ dados, documentos }) };
  };

  // One save, untouched, tells how long it takes here and that the plan is what the form shows.
  let duracao: number;
  {
    const { m, servidor } = await iniciar();
    const clienteId = await novoCliente(m);
    const inicio = performance.now();
    await m.vendas.salvarVenda(pedido(clienteId, 'medida'));
    duracao = performance.now() - inicio;
    expect(await estado(m, clienteId, 'medida')).toBe('inteira');
    expect(m.vendas.planoDaVenda(pedido(clienteId, 'medida'))).toHaveLength(PARCELAS + 1);
    await servidor.parar();
  }

  const g = gerador(SEMENTE);
  const desfechos: string[] = [];
  for (let i = 0; i < QUEDAS; i++) {
    const marca = `queda ${i}`;
    // Up to a bit past the measured run, so kills also fall around the commit.
    const atraso = g.proximo() * duracao * 1.2;
    const { m, servidor } = await iniciar();
    const clienteId = await novoCliente(m);
    const emCurso = m.vendas.salvarVenda(pedido(clienteId, marca)).catch(() => undefined);
    await esperar(atraso);
    await servidor.matar();
    await aposAQueda(emCurso);

    const depois = await iniciar();
    const [{ integrity_check }] = await depois.m.banco.consulta<{ integrity_check: string }>('PRAGMA integrity_check');
    expect(integrity_check, marca).toBe('ok');
    expect(await depois.m.invariantes.violacoes(depois.m.banco.consulta), marca).toEqual([]);
    const visto = await estado(depois.m, clienteId, marca);
    expect(['inteira', 'ausente'], `${marca} (${atraso.toFixed(0)} ms): ${visto}`).toContain(visto);
    desfechos.push(visto);
    await depois.servidor.parar();
  }
  // Kills spread over the whole save: some catch it before its commit, and the program saves
  // again after each of them.
  expect(desfechos).toContain('ausente');
  console.log(`quedas durante salvarVenda: ${desfechos.filter((d) => d === 'inteira').length} inteiras, ${desfechos.filter((d) => d === 'ausente').length} ausentes`);
}, PRAZO_DE_QUEDAS);
