import { existsSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { esperarLinha, linhasAte } from '../testes/log';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import {
  consulta,
  executar,
  gravarItens,
  lerCliente,
  lerConfig,
  lerEmpresa,
  lerItens,
  lerOrcamento,
  lerParcelas,
  lerVenda,
  nativo,
  primeiro,
  salvarConfig,
  salvarEmpresa,
  transacao,
} from './banco';
import type { Empresa, Item } from './tipos';

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
});
afterAll(async () => {
  await servidor?.parar();
});

async function novoCliente(nome: string): Promise<number> {
  return Number((await executar('INSERT INTO clientes (nome) VALUES ($1)', [nome])).lastInsertId);
}

async function novaDespesa(fornecedor: string): Promise<number> {
  const { lastInsertId } = await executar('INSERT INTO despesas (fornecedor, data) VALUES ($1, $2)', [
    fornecedor,
    '2024-03-05',
  ]);
  return Number(lastInsertId);
}

const item = (descricao: string, quantidade = 1, valor = 10): Item => ({
  quantidade,
  descricao,
  valor_unitario: valor,
  subtotal: quantidade * valor,
});

describe('log lines of the statements', () => {
  it('logs a write with its rows and id, the SQL squeezed to one line of 60 characters', async () => {
    const gravacao = await executar(
      `INSERT INTO clientes
          (nome, cpf_cnpj, rua, numero, bairro, cidade, estado, telefone)
       VALUES ($1, $2, $3, $4, $5, $6, $7, $8)`,
      ['Ana', '', '', '', '', 'Recife', 'PE', ''],
    );
    expect(gravacao.rowsAffected).toBe(1);
    expect(gravacao.lastInsertId).toBeGreaterThan(0);
    await esperarLinha(
      servidor,
      `gravou (INSERT INTO clientes (nome, cpf_cnpj, rua, numero, bairro, c): 1 linha(s), id ${gravacao.lastInsertId}`,
    );
  });

  it('logs an indented lower-case update as a write', async () => {
    const id = await novoCliente('Bruno');
    const gravacao = await executar('\n   update clientes\n\tset cidade = $1 where id = $2', ['Olinda', id]);
    expect(gravacao.rowsAffected).toBe(1);
    await esperarLinha(
      servidor,
      /^gravou \(update clientes set cidade = \$1 where id = \$2\): 1 linha\(s\), id (\d+|-)$/,
    );
  });

  it('rejects a failed read with the bridge text unchanged and logs it', async () => {
    const falha = await consulta('SELECT *\n  FROM tabela_que_nao_existe').catch((e: unknown) => e);
    expect(typeof falha).toBe('string');
    expect(falha).toMatch(/tabela_que_nao_existe/);
    await esperarLinha(servidor, `ERRO na leitura (SELECT * FROM tabela_que_nao_existe): ${String(falha)}`);
  });

  it('rejects a failed write with the bridge text unchanged and logs it', async () => {
    const falha = await executar("INSERT INTO empresa (id, nome) VALUES (2, 'Outra')").catch((e: unknown) => e);
    expect(typeof falha).toBe('string');
    expect(falha).toMatch(/CHECK constraint failed/);
    await esperarLinha(servidor, `ERRO na gravação (INSERT INTO empresa (id, nome) VALUES (2, 'Outra')): ${String(falha)}`);
  });

  it('writes no line for a successful VACUUM INTO and the usual line when it fails', async () => {
    const destino = join(servidor.documentos, 'copia.db');
    await executar('VACUUM INTO $1', [destino]);
    expect(existsSync(destino)).toBe(true);
    expect((await linhasAte(servidor, 'marca: depois do VACUUM')).filter((l) => l.includes('VACUUM'))).toEqual([]);

    const falha = await executar('VACUUM INTO $1', [destino]).catch((e: unknown) => e);
    expect(typeof falha).toBe('string');
    await esperarLinha(servidor, `ERRO na gravação (VACUUM INTO $1): ${String(falha)}`);
  });
});

describe('transacao', () => {
  it('commits every statement and returns what fn returned', async () => {
    const ids = await transacao(async (t) => {
      const a = await t.executar('INSERT INTO clientes (nome) VALUES ($1)', ['Tx Um']);
      const b = await t.executar('INSERT INTO clientes (nome) VALUES ($1)', ['Tx Dois']);
      expect(await t.primeiro('SELECT nome FROM clientes WHERE id = $1', [a.lastInsertId])).toEqual({ nome: 'Tx Um' });
      return [a.lastInsertId, b.lastInsertId];
    });
    const nomes = await consulta<{ nome: string }>('SELECT nome FROM clientes WHERE id IN ($1, $2) ORDER BY id', ids);
    expect(nomes.map((n) => n.nome)).toEqual(['Tx Um', 'Tx Dois']);
    await esperarLinha(servidor, `gravou (INSERT INTO clientes (nome) VALUES ($1)): 1 linha(s), id ${ids[1]}`);
  });

  it('rolls back on a thrown error, logs the undo once and rethrows the same error', async () => {
    const erro = new Error('desistiu no meio');
    const falha = await transacao(async (t) => {
      await t.executar('INSERT INTO clientes (nome) VALUES ($1)', ['Desfeito']);
      throw erro;
    }).catch((e: unknown) => e);
    expect(falha).toBe(erro);
    expect(await primeiro("SELECT id FROM clientes WHERE nome = 'Desfeito'")).toBeUndefined();
    const linhas = await esperarLinha(servidor, 'operação desfeita: desistiu no meio');
    expect(linhas.filter((l) => l.startsWith('operação desfeita: desistiu no meio'))).toHaveLength(1);
  });

  it('rolls back when a statement fails, keeping the bridge text', async () => {
    const despesa = await novaDespesa('Atômica');
    await gravarItens('itens_despesa', despesa, [item('antigo 1'), item('antigo 2')]);
    const quebrado = { ...item('sem quantidade'), quantidade: null } as unknown as Item;
    const falha = await gravarItens('itens_despesa', despesa, [item('novo'), quebrado]).catch((e: unknown) => e);
    expect(falha).toMatch(/NOT NULL constraint failed/);
    expect((await lerItens('itens_despesa', despesa)).map((i) => i.descricao)).toEqual(['antigo 1', 'antigo 2']);
    await esperarLinha(servidor, `operação desfeita: ${String(falha)}`);
  });

  it("joins the caller's transaction when given its executor", async () => {
    const despesa = await novaDespesa('Externa');
    await gravarItens('itens_despesa', despesa, [item('fica')]);
    await expect(
      transacao(async (t) => {
        await gravarItens('itens_despesa', despesa, [item('some')], t);
        await transacao(async (dentro) => {
          expect(dentro).toBe(t);
          await dentro.executar('UPDATE despesas SET observacao = $1 WHERE id = $2', ['some também', despesa]);
        }, t);
        throw new Error('desfaz tudo');
      }),
    ).rejects.toThrow('desfaz tudo');
    expect((await lerItens('itens_despesa', despesa)).map((i) => i.descricao)).toEqual(['fica']);
    expect(await primeiro('SELECT observacao FROM despesas WHERE id = $1', [despesa])).toEqual({ observacao: '' });
  });
});

describe('records', () => {
  it('reads an empty settings table as an empty map, then upserts keys', async () => {
    expect(await lerConfig()).toEqual({});
    await salvarConfig('backup_pasta', '/tmp/a');
    await salvarConfig('backup_pasta', '/tmp/b');
    await salvarConfig('backup_ultimo', '2024-03-05');
    expect(await lerConfig()).toEqual({ backup_pasta: '/tmp/b', backup_ultimo: '2024-03-05' });
  });

  it('gives none for a missing row and reads the company after the first save', async () => {
    expect(await lerCliente(987654)).toBeUndefined();
    expect(await primeiro('SELECT * FROM clientes WHERE 0')).toBeUndefined();
    expect(await lerEmpresa()).toBeUndefined();
    const empresa: Empresa = {
      nome: 'Loja da Ana',
      cpf_cnpj: '12.345.678/0001-90',
      rua: 'Rua das Flores',
      numero: '120',
      bairro: 'Centro',
      cidade: 'São Paulo',
      estado: 'SP',
      cep: '01000-000',
      telefone: '(11) 98765-4321',
      email: 'ana@example.com',
      logo: '',
      rodape: 'Obrigado!',
    };
    await salvarEmpresa(empresa);
    await salvarEmpresa({ ...empresa, rodape: 'Volte sempre' });
    expect(await lerEmpresa()).toEqual({ id: 1, ...empresa, rodape: 'Volte sempre' });
  });

  it('rewrites an item list whole, in list order, ignoring foreign fields; an empty list leaves none', async () => {
    const despesa = await novaDespesa('Papelaria');
    await gravarItens('itens_despesa', despesa, [item('caneta', 2, 1.5), item('papel')]);
    const copiados = (await lerItens('itens_despesa', despesa)).map((i) => ({ ...i, orcamento_id: 77 }));
    await gravarItens('itens_despesa', despesa, [copiados[1], item('lápis', 3, 0.5), copiados[0]]);
    const lidos = await lerItens('itens_despesa', despesa);
    expect(lidos.map((i) => [i.descricao, i.quantidade, i.valor_unitario, i.subtotal, i.despesa_id])).toEqual([
      ['papel', 1, 10, 10, despesa],
      ['lápis', 3, 0.5, 1.5, despesa],
      ['caneta', 2, 1.5, 3, despesa],
    ]);
    expect(Math.min(...lidos.map((i) => i.id))).toBeGreaterThan(Math.max(...copiados.map((i) => i.id)));

    await gravarItens('itens_despesa', despesa, []);
    expect(await lerItens('itens_despesa', despesa)).toEqual([]);
  });

  it('reads a sale and a quote with the client name, and installments by number with what was paid', async () => {
    const cliente = await novoCliente('Carla');
    const venda = Number(
      (await executar("INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, '2024-03-05', 30, 'parcelado')", [cliente]))
        .lastInsertId,
    );
    for (const numero of [2, 1]) {
      await executar(
        "INSERT INTO parcelas (venda_id, numero, valor, data_vencimento) VALUES ($1, $2, 15, '2024-04-05')",
        [venda, numero],
      );
    }
    const orcamento = Number(
      (await executar("INSERT INTO orcamentos (cliente_id, data_orcamento) VALUES ($1, '2024-03-01')", [cliente]))
        .lastInsertId,
    );

    expect(await lerVenda(venda)).toMatchObject({ id: venda, cliente: 'Carla', total: 30, orcamento_id: null });
    expect(await lerOrcamento(orcamento)).toMatchObject({ id: orcamento, cliente: 'Carla', validade_dias: 15 });
    expect((await lerParcelas(venda)).map((p) => [p.numero, p.valor, p.pago, p.status])).toEqual([
      [1, 15, 0, 'pendente'],
      [2, 15, 0, 'pendente'],
    ]);
    expect(await lerVenda(venda + 1000)).toBeUndefined();
  });
});

describe('nativo', () => {
  it('passes each host command its named arguments', async () => {
    const pasta = await nativo.pastaDocumentos('Recibos');
    expect(pasta).toBe(join(servidor.documentos, 'Quintabel', 'Recibos'));

    const arquivo = join(pasta, 'recibo.pdf');
    await nativo.salvarBinario(arquivo, new Uint8Array([37, 80, 68, 70, 0, 255]));
    expect([...(await readFile(arquivo))]).toEqual([37, 80, 68, 70, 0, 255]);
    await nativo.liberarDestino(arquivo);
    expect(existsSync(arquivo)).toBe(false);

    const backups = await nativo.pastaDocumentos('Backups');
    for (const dia of ['01', '02', '03']) await writeFile(join(backups, `quintabel_auto_2024-01-${dia}.db`), 'x');
    await nativo.limparBackups(backups, 2);
    expect(existsSync(join(backups, 'quintabel_auto_2024-01-01.db'))).toBe(false);
    expect(existsSync(join(backups, 'quintabel_auto_2024-01-03.db'))).toBe(true);

    expect(await nativo.arquivoLog()).toBe(join(servidor.dados, 'diagnostico.log'));
  });

  it('rejects with the host failure text', async () => {
    const falha = await nativo.restaurar(join(servidor.documentos, 'nao-existe.db')).catch((e: unknown) => e);
    expect(falha).toMatch(/^Não foi possível ler o backup: .+ \(os error \d+\)$/);
  });
});
