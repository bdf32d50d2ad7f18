import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { esperarLinha, linhasAte } from '../testes/log';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { consulta, lerConfig, lerEmpresa } from './banco';
import { sql } from './ponte';

// The database file is a folder at first, so the bridge cannot open it until
// the folder is taken away.
let servidor: ServidorDeTeste;
let bloqueio: string;
beforeAll(async () => {
  const dados = await mkdtemp(join(tmpdir(), 'quintabel-abertura-'));
  bloqueio = join(dados, 'quintabel.db');
  await mkdir(bloqueio);
  servidor = await iniciarServidor({ dados });
});
afterAll(async () => {
  await servidor?.parar();
  if (servidor) await rm(servidor.dados, { recursive: true, force: true });
});

it('reports a failed opening, then opens on the next call once the cause is gone, with one load for concurrent calls', async () => {
  const carregar = vi.spyOn(sql, 'carregar');

  const falha = await consulta('SELECT 1').catch((e: unknown) => e);
  expect(falha).toBeInstanceOf(Error);
  const mensagem = (falha as Error).message;
  expect(mensagem).toMatch(/^Não foi possível abrir o banco de dados: ./);
  const texto = mensagem.slice('Não foi possível abrir o banco de dados: '.length);
  await esperarLinha(servidor, `ERRO ao abrir o banco: ${texto}`);
  expect(carregar).toHaveBeenCalledTimes(1);

  await rm(bloqueio, { recursive: true });
  const [empresa, config] = await Promise.all([lerEmpresa(), lerConfig()]);
  expect(empresa).toBeUndefined();
  expect(config).toEqual({});
  expect(carregar).toHaveBeenCalledTimes(2);

  expect(await consulta('SELECT COUNT(*) AS n FROM clientes')).toEqual([{ n: 0 }]);
  expect(carregar).toHaveBeenCalledTimes(2);
  const abertos = (await linhasAte(servidor, 'marca: fim')).filter((l) => l.startsWith('banco aberto'));
  expect(abertos).toEqual(['banco aberto: migração 7, 0 clientes']);
});
