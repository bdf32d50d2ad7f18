import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { consulta } from './banco';
import { violacoes } from '../testes/invariantes';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';

const GERADOR = resolve(import.meta.dirname, '../../build/quintabel-gerar-dados');
const pastas: string[] = [];
afterAll(() => pastas.forEach((p) => rmSync(p, { recursive: true, force: true })));

function gerar(semente: number, hoje: string): string {
  const pasta = mkdtempSync(join(tmpdir(), 'quintabel-gerados-'));
  pastas.push(pasta);
  execFileSync(GERADOR, [pasta, '--semente', String(semente), '--hoje', hoje, '--escala', '0.02']);
  return pasta;
}

async function comServidor<T>(dados: string, fn: (s: ServidorDeTeste) => Promise<T>): Promise<T> {
  const servidor = await iniciarServidor({ dados });
  try {
    return await fn(servidor);
  } finally {
    await servidor.parar();
  }
}

// Sums that change when any row's value, link or date changes.
const IMPRESSAO = `SELECT
  (SELECT COUNT(*) || ':' || TOTAL(id * total) || ':' || group_concat(data_venda, '') FROM vendas) AS vendas,
  (SELECT TOTAL(id * valor) || ':' || TOTAL(venda_id * numero) FROM parcelas) AS parcelas,
  (SELECT TOTAL(recebimento_id * parcela_id * valor) FROM recebimento_parcelas) AS alocacoes,
  (SELECT group_concat(nome, '|') FROM clientes) AS clientes,
  (SELECT TOTAL(id * total) || ':' || TOTAL(venda_id) FROM orcamentos) AS orcamentos,
  (SELECT TOTAL(id * total) FROM despesas) AS despesas`;

describe('generated shop database', () => {
  it('opens in the program and keeps the receivables bookkeeping sound', async () => {
    const dados = gerar(11, '2026-03-31');
    await comServidor(dados, async (servidor) => {
      expect(await violacoes(consulta)).toEqual([]);
      expect(await servidor.lerLog()).toMatch(/banco aberto: migração \d+, 200 clientes/);

      const [n] = await consulta<Record<string, number>>(
        `SELECT (SELECT COUNT(*) FROM vendas) AS vendas, (SELECT COUNT(*) FROM parcelas) AS parcelas,
          (SELECT COUNT(*) FROM orcamentos) AS orcamentos, (SELECT COUNT(*) FROM despesas) AS despesas,
          (SELECT COUNT(*) FROM recebimentos) AS recebimentos,
          (SELECT MIN(data_venda) FROM vendas) >= '2021-03-31' AND (SELECT MAX(data_venda) FROM vendas) <= '2026-03-31' AS nas_datas,
          (SELECT MAX(data) FROM recebimentos) <= '2026-03-31' AS recebido_ate_hoje,
          (SELECT COUNT(*) FROM vendas v WHERE ABS(v.total - (SELECT SUM(subtotal) FROM itens_venda i WHERE i.venda_id = v.id)) > 0.005) AS total_errado,
          (SELECT COUNT(*) FROM vendas v WHERE ABS(v.total - (SELECT SUM(valor) FROM parcelas p WHERE p.venda_id = v.id)) > 0.005) AS plano_errado,
          (SELECT COUNT(*) FROM orcamentos o JOIN vendas v ON v.id = o.venda_id WHERE v.orcamento_id IS NOT o.id OR v.cliente_id <> o.cliente_id) AS ligacao_errada`,
      );
      expect(n).toMatchObject({
        vendas: 2000,
        parcelas: 8000,
        orcamentos: 400,
        despesas: 600,
        nas_datas: 1,
        recebido_ate_hoje: 1,
        total_errado: 0,
        plano_errado: 0,
        ligacao_errada: 0,
      });
      expect(n.recebimentos).toBeGreaterThan(5000);
      expect(n.recebimentos).toBeLessThan(7000);

      // What the receiving screens have to cope with: a receipt across sales, an installment
      // paid in parts, a part still open, a sale made from a quote.
      const [casos] = await consulta<Record<string, number>>(
        `SELECT
          (SELECT COUNT(*) FROM (SELECT rp.recebimento_id FROM recebimento_parcelas rp JOIN parcelas p ON p.id = rp.parcela_id GROUP BY rp.recebimento_id HAVING COUNT(DISTINCT p.venda_id) > 1)) AS entre_vendas,
          (SELECT COUNT(*) FROM (SELECT parcela_id FROM recebimento_parcelas GROUP BY parcela_id HAVING COUNT(*) > 1)) AS em_partes,
          (SELECT COUNT(*) FROM parcelas_saldo WHERE status = 'pendente' AND pago > 0) AS parciais,
          (SELECT COUNT(*) FROM parcelas WHERE status = 'pendente' AND data_vencimento < '2026-03-31') AS vencidas,
          (SELECT COUNT(*) FROM vendas WHERE orcamento_id IS NOT NULL) AS de_orcamento`,
      );
      for (const [caso, quantos] of Object.entries(casos)) expect(quantos, caso).toBeGreaterThan(0);
    });
  });

  it('writes the same rows for the same seed and other rows for another', async () => {
    const impressao = (dados: string) =>
      comServidor(dados, async () => (await consulta<Record<string, string>>(IMPRESSAO))[0]);
    const a = await impressao(gerar(5, '2025-06-15'));
    const b = await impressao(gerar(5, '2025-06-15'));
    const c = await impressao(gerar(6, '2025-06-15'));
    expect(b).toEqual(a);
    for (const tabela of Object.keys(a)) expect(c[tabela], tabela).not.toEqual(a[tabela]);
  });
});
