import { afterAll, beforeAll, expect, it } from 'vitest';
import { consulta, executar, primeiro, transacao } from '../data/banco';
import { arredondar } from '../data/formatos';
import { textoDoErro } from '../data/textoDoErro';
import { violacoes } from '../testes/invariantes';
import { CONTRA_O_WINDOWS, iniciarServidor } from '../testes/servidor';
import { excluirVenda } from './excluirVenda';
import { gerador, type Gerador } from '../testes/gerador';
import { gerarParcelas } from './parcelas';
import {
  EPSILON,
  estornarRecebimento,
  gravarParcelas,
  parcelasAbertasDoCliente,
  receberDoCliente,
  registrarRecebimento,
  sincronizarParcelas,
} from './recebimentos';

const SEMENTE = 20240917;
// The walk proves the bookkeeping, which is the same code on both programs; against the Windows
// program under Wine, where each request costs several times more, a shorter walk proves the
// program carries it.
const PASSOS = CONTRA_O_WINDOWS ? 300 : 2000;

let servidor: Awaited<ReturnType<typeof iniciarServidor>>;
beforeAll(async () => {
  servidor = await iniciarServidor();
});
afterAll(async () => {
  await servidor?.parar();
});

function planoAleatorio(g: Gerador) {
  const total = g.proximo() < 0.05 ? 0 : g.centavos(0.01, 3000);
  return gerarParcelas({
    forma: g.proximo() < 0.2 ? 'avista' : 'parcelado',
    total,
    dataVenda: g.data(),
    entrada: g.proximo() < 0.5 ? 0 : g.centavos(0, total * 1.2),
    parcelas: g.proximo() < 0.1 ? g.proximo() * 6 : g.inteiro(1, 6),
    primeiroVencimento: g.data(),
  });
}

async function mensagem(acao: Promise<unknown>): Promise<string | undefined> {
  try {
    await acao;
    return undefined;
  } catch (erro) {
    return textoDoErro(erro);
  }
}

async function ids(sql: string): Promise<number[]> {
  return (await consulta<{ id: number }>(sql)).map((l) => l.id);
}

type Passo = (g: Gerador, clientes: number[]) => Promise<void>;

const PASSOS_POSSIVEIS: [peso: number, nome: string, passo: Passo][] = [
  [
    16,
    'nova venda',
    async (g, clientes) => {
      const clienteId = g.escolher(clientes);
      const plano = planoAleatorio(g);
      await transacao(async (ex) => {
        const { lastInsertId } = await ex.executar(
          "INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, $2, $3, 'parcelado')",
          [clienteId, plano[0].data_vencimento, plano.reduce((s, e) => s + e.valor, 0)],
        );
        await gravarParcelas(Number(lastInsertId), plano, { clienteId, meio: 'Pix' }, ex);
      });
    },
  ],
  [
    20,
    'receber uma parcela',
    async (g) => {
      const abertas = await consulta<{ id: number; cliente_id: number; devido: number }>(
        `SELECT ps.id, v.cliente_id, ps.valor - ps.pago AS devido FROM parcelas_saldo ps JOIN vendas v ON v.id = ps.venda_id WHERE ps.valor - ps.pago > ${EPSILON} ORDER BY ps.id`,
      );
      if (abertas.length === 0) return;
      const p = g.escolher(abertas);
      const valor = g.proximo() < 0.5 ? p.devido : Math.min(p.devido, g.centavos(0.01, p.devido));
      await registrarRecebimento({ clienteId: p.cliente_id, data: g.data(), meio: '', alocacoes: [{ parcelaId: p.id, valor }] });
    },
  ],
  [
    20,
    'receber do cliente',
    async (g, clientes) => {
      const clienteId = g.escolher(clientes);
      const saldo = arredondar((await parcelasAbertasDoCliente(clienteId)).reduce((s, p) => s + p.valor - p.pago, 0));
      const sorteio = g.proximo();
      const valor =
        sorteio < 0.1 ? saldo + 0.004 : sorteio < 0.2 ? saldo + g.centavos(0.01, 50) : sorteio < 0.25 ? 0 : g.centavos(0, saldo);
      const antes = await consulta('SELECT id, valor FROM recebimentos ORDER BY id');
      const erro = await mensagem(receberDoCliente({ clienteId, valor, data: g.data(), meio: 'Dinheiro' }));
      const esperado =
        valor > saldo + EPSILON
          ? 'O valor informado é maior que o saldo devedor do cliente.'
          : arredondar(valor) <= 0
            ? 'Informe um valor maior que zero.'
            : undefined;
      expect(erro).toBe(esperado);
      if (erro) expect(await consulta('SELECT id, valor FROM recebimentos ORDER BY id')).toEqual(antes);
    },
  ],
  [
    10,
    'desfazer recebimento',
    async (g) => {
      const recebimentos = await ids('SELECT id FROM recebimentos ORDER BY id');
      if (recebimentos.length > 0) await estornarRecebimento(g.escolher(recebimentos));
    },
  ],
  [
    10,
    'trocar o plano',
    async (g) => {
      const vendas = await consulta<{ id: number; cliente_id: number }>('SELECT id, cliente_id FROM vendas ORDER BY id');
      if (vendas.length === 0) return;
      const v = g.escolher(vendas);
      await gravarParcelas(v.id, planoAleatorio(g), { clienteId: v.cliente_id, meio: '' });
    },
  ],
  [
    8,
    'excluir venda',
    async (g) => {
      const vendas = await ids('SELECT id FROM vendas ORDER BY id');
      if (vendas.length > 0) await excluirVenda(g.escolher(vendas));
    },
  ],
  [
    16,
    'alterar o valor de uma parcela',
    async (g) => {
      const parcelas = await consulta<{ id: number; pago: number }>('SELECT id, pago FROM parcelas_saldo ORDER BY id');
      if (parcelas.length === 0) return;
      const p = g.escolher(parcelas);
      const sorteio = g.proximo();
      const valor = sorteio < 0.3 ? p.pago : sorteio < 0.4 ? p.pago - 0.004 : p.pago + g.centavos(0, 300);
      await transacao(async (ex) => {
        await ex.executar('UPDATE parcelas SET valor = $1, data_vencimento = $2 WHERE id = $3', [valor, g.data(), p.id]);
        await sincronizarParcelas([p.id, p.id], ex);
      });
    },
  ],
  // The writes below go to the tables themselves, past the rules, as any other path may: what each
  // installment keeps as received must follow them all the same.
  [
    6,
    'mover ou corrigir uma alocação',
    async (g) => {
      const alocacoes = await consulta<{ id: number; parcela_id: number; recebimento_id: number }>(
        'SELECT id, parcela_id, recebimento_id FROM recebimento_parcelas ORDER BY id',
      );
      const parcelas = await ids('SELECT id FROM parcelas ORDER BY id');
      if (alocacoes.length === 0) return;
      const a = g.escolher(alocacoes);
      const destino = g.escolher(parcelas);
      await transacao(async (ex) => {
        if (g.proximo() < 0.5) {
          await ex.executar('UPDATE recebimento_parcelas SET parcela_id = $1 WHERE id = $2', [destino, a.id]);
        } else {
          await ex.executar('UPDATE recebimento_parcelas SET valor = $1 WHERE id = $2', [g.centavos(0.01, 500), a.id]);
          await ex.executar(
            'UPDATE recebimentos SET valor = (SELECT SUM(valor) FROM recebimento_parcelas WHERE recebimento_id = $1) WHERE id = $1',
            [a.recebimento_id],
          );
        }
        await sincronizarParcelas([a.parcela_id, destino], ex);
      });
    },
  ],
  [
    4,
    'apagar um recebimento com suas alocações',
    async (g) => {
      const recebimentos = await ids('SELECT id FROM recebimentos ORDER BY id');
      if (recebimentos.length === 0) return;
      const id = g.escolher(recebimentos);
      await transacao(async (ex) => {
        const afetadas = await ex.consulta<{ id: number }>(
          'SELECT parcela_id AS id FROM recebimento_parcelas WHERE recebimento_id = $1',
          [id],
        );
        await ex.executar('DELETE FROM recebimentos WHERE id = $1', [id]);
        await sincronizarParcelas(
          afetadas.map((p) => p.id),
          ex,
        );
      });
    },
  ],
];

it(`keeps the books straight over ${PASSOS} mixed operations (seed ${SEMENTE})`, async () => {
  const g = gerador(SEMENTE);
  const clientes: number[] = [];
  for (const nome of ['Ana', 'Bruno', 'Carla', 'Davi']) {
    clientes.push(Number((await executar('INSERT INTO clientes (nome) VALUES ($1)', [nome])).lastInsertId));
  }
  const pesoTotal = PASSOS_POSSIVEIS.reduce((s, [peso]) => s + peso, 0);
  for (let i = 0; i < PASSOS; i++) {
    let sorteio = g.proximo() * pesoTotal;
    const [, nome, passo] = PASSOS_POSSIVEIS.find(([peso]) => (sorteio -= peso) < 0) ?? PASSOS_POSSIVEIS[0];
    await passo(g, clientes);
    const erros = await violacoes(consulta);
    if (erros.length > 0) throw new Error(`passo ${i} (${nome}): ${erros.join('; ')}`);
  }
  // The run must have reached the states that matter, not just empty tables.
  const alcance = await primeiro<{ pagas: number; parciais: number; compartilhados: number }>(
    `SELECT (SELECT COUNT(*) FROM parcelas WHERE status = 'pago') AS pagas, (SELECT COUNT(*) FROM parcelas_saldo WHERE status = 'pendente' AND pago > ${EPSILON}) AS parciais, (SELECT COUNT(*) FROM (SELECT rp.recebimento_id FROM recebimento_parcelas rp JOIN parcelas p ON p.id = rp.parcela_id GROUP BY rp.recebimento_id HAVING COUNT(DISTINCT p.venda_id) > 1)) AS compartilhados`,
  );
  expect(alcance?.pagas).toBeGreaterThan(0);
  expect(alcance?.parciais).toBeGreaterThan(0);
  expect(alcance?.compartilhados).toBeGreaterThan(0);
}, 600_000);
