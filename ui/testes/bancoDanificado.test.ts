// A data file with a damaged page, met in the middle of work: the statement that reaches the
// page fails with one sentence a shop owner can act on, SQLite's words kept for support.
import { execFileSync } from 'node:child_process';
import { openSync, writeSync, closeSync } from 'node:fs';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { consulta, executar } from '../data/banco';
import { iniciarServidor, type ServidorDeTeste } from './servidor';

let servidor: ServidorDeTeste;

beforeAll(async () => {
  const dados = await mkdtemp(join(tmpdir(), 'quintabel-danificado-'));
  const primeiro = await iniciarServidor({ dados });
  for (let i = 0; i < 400; i++) {
    await executar('INSERT INTO clientes (nome, rua) VALUES ($1, $2)', [`Cliente ${i}`, 'Rua '.repeat(40)]);
  }
  await primeiro.parar();
  // The clients table's first page overwritten, as a failing disk leaves it.
  const arquivo = join(dados, 'quintabel.db');
  const pagina = Number(execFileSync('sqlite3', [arquivo, "SELECT rootpage FROM sqlite_schema WHERE name = 'clientes'"], { encoding: 'utf8' }));
  const tamanho = Number(execFileSync('sqlite3', [arquivo, 'PRAGMA page_size'], { encoding: 'utf8' }));
  const descritor = openSync(arquivo, 'r+');
  writeSync(descritor, Buffer.alloc(tamanho, 0xa5), 0, tamanho, (pagina - 1) * tamanho);
  closeSync(descritor);
  servidor = await iniciarServidor({ dados });
});

afterAll(async () => {
  await servidor?.parar();
});

describe('a damaged data file', () => {
  it('a read that meets the damage says what happened and what to do', async () => {
    await expect(consulta('SELECT SUM(LENGTH(rua)) AS n FROM clientes')).rejects.toBe(
      'O arquivo de dados do Quintabel está danificado; restaure o backup mais recente em Configurações → Backup (database disk image is malformed).',
    );
  });
});
