// A data file with damaged pages, opened by the program itself: the start shows the backups of
// the chosen folder, and the one a user picks with the mouse and confirms with Enter brings the
// data back after the program starts again; the damaged file stays in the data folder.

import { execFileSync } from 'node:child_process';
import { closeSync, openSync, readFileSync, utimesSync, writeSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Key } from 'selenium-webdriver';
import { afterEach, expect, it } from 'vitest';
import { executar, salvarConfig, salvarEmpresa } from '../data/banco';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { dadosPreparados } from './dadosPreparados';
import { abrirProduto, type Produto } from './produto';
import { botao, esperarTexto } from './tela';

let produto: Produto | undefined;
const pastas: string[] = [];

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
  for (const pasta of pastas.splice(0)) await rm(pasta, { recursive: true, force: true });
});

function sqlite3(arquivo: string, sql: string): string {
  return execFileSync('sqlite3', [arquivo, sql], { encoding: 'utf8' }).trim();
}

it('a damaged data file opens on its backups, and the one chosen is restored', async () => {
  const backups = await mkdtemp(join(tmpdir(), 'quintabel-backups-'));
  pastas.push(backups);
  const antigo = join(backups, 'quintabel_auto_2026-02-24.db');
  const recente = join(backups, 'quintabel_auto_2026-03-03.db');
  const dados = await dadosPreparados(async () => {
    await salvarEmpresa({ ...EMPRESA_VAZIA, nome: 'Papelaria Aurora' });
    await salvarConfig('backup_pasta', backups);
    await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Ana']);
    await executar('VACUUM INTO $1', [antigo]);
    await executar('INSERT INTO clientes (nome) VALUES ($1)', ['Bia']);
    await executar('VACUUM INTO $1', [recente]);
    for (let i = 0; i < 300; i++) await executar('INSERT INTO clientes (nome, rua) VALUES ($1, $2)', [`Cliente ${i}`, 'Rua '.repeat(40)]);
  });
  pastas.push(dados);
  utimesSync(antigo, new Date(2026, 1, 24, 9, 0), new Date(2026, 1, 24, 9, 0));
  utimesSync(recente, new Date(2026, 2, 3, 9, 10), new Date(2026, 2, 3, 9, 10));

  // The company's and the clients' first pages overwritten, as a failing disk leaves them.
  const arquivo = join(dados, 'quintabel.db');
  const tamanho = Number(sqlite3(arquivo, 'PRAGMA page_size'));
  const descritor = openSync(arquivo, 'r+');
  for (const tabela of ['empresa', 'clientes']) {
    const pagina = Number(sqlite3(arquivo, `SELECT rootpage FROM sqlite_schema WHERE name = '${tabela}'`));
    writeSync(descritor, Buffer.alloc(tamanho, 0xa5), 0, tamanho, (pagina - 1) * tamanho);
  }
  closeSync(descritor);
  const danificado = readFileSync(arquivo);

  produto = await abrirProduto({ dados, relogio: '2026-03-10 10:00:00' });
  const p = produto;
  const { driver } = p;
  await esperarTexto(driver, 'O arquivo de dados está danificado');
  await esperarTexto(driver, backups);
  const linhas = await driver.executeScript<string[]>(
    "return [...document.querySelectorAll('[aria-label=\"Backups encontrados\"] li')].map((li) => li.innerText.replace(/\\s+/g, ' ').trim());",
  );
  expect(linhas).toHaveLength(2);
  expect(linhas[0]).toMatch(/^quintabel_auto_2026-03-03\.db 03\/03\/2026 09:10 · \d+ KB Restaurar$/);
  expect(linhas[1]).toMatch(/^quintabel_auto_2026-02-24\.db 24\/02\/2026 09:00 · \d+ KB Restaurar$/);
  await p.captura(join(import.meta.dirname, '../../build/banco-danificado.png'));

  await driver.actions().move({ origin: await botao(driver, 'Abrir a pasta de backups') }).click().perform();
  await driver.wait(async () => (await p.operacoesShell()).length === 1, 20000, 'a pasta de backups não foi aberta');
  expect(await p.operacoesShell()).toEqual([{ op: 'mostrar_na_pasta', caminhos: [recente] }]);

  const inicios = (await p.log()).filter((l) => l.includes('  programa iniciado, versão')).length;
  await driver.actions().move({ origin: await botao(driver, 'Restaurar quintabel_auto_2026-03-03.db') }).click().perform();
  await esperarTexto(driver, /O arquivo danificado fica guardado como danificado_2026-03-10\.db/, { dentro: '[role=dialog]' });
  // The dialog's action has the focus: Enter confirms, as a person does.
  await driver.actions().sendKeys(Key.ENTER).perform();

  await driver.wait(
    async () => (await p.log()).filter((l) => l.includes('  programa iniciado, versão')).length === inicios + 1,
    20000,
    'o programa não reiniciou',
  );
  await esperarTexto(driver, 'Papelaria Aurora', { dentro: 'aside' });
  expect((await p.consultar('SELECT nome FROM clientes ORDER BY id')).map((l) => l.nome)).toEqual(['Ana', 'Bia']);
  expect(readFileSync(join(dados, 'danificado_2026-03-10.db')).equals(danificado)).toBe(true);
});
