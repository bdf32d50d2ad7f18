// The settings page in the product's own engine: backups written by the
// program and read back with sqlite3, a restore that starts the program
// afresh on the backup's data, the password asked at the next start, the
// recovery code shown once, and a picture picked as the logo.

import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Key } from 'selenium-webdriver';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { abrirProduto, passarPrimeiroUso, type OpcoesProduto, type Produto } from './produto';
import { botao, campo, digitar, esperarSumir, esperarTexto, preencher } from './tela';

let produto: Produto | undefined;
let pasta: string;

beforeAll(async () => {
  pasta = await mkdtemp(join(tmpdir(), 'quintabel-configuracoes-'));
});
afterAll(async () => {
  await rm(pasta, { recursive: true, force: true });
});
afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

async function abrir(opcoes: OpcoesProduto = {}): Promise<Produto> {
  produto = await abrirProduto(opcoes);
  return produto;
}

/** Folders of the test's own, which outlive a program closed to be opened again. */
async function pastasProprias(): Promise<OpcoesProduto> {
  return { dados: await mkdtemp(join(pasta, 'dados-')), documentos: await mkdtemp(join(pasta, 'documentos-')) };
}

/** Closes the program as the user would and opens it again on the same folders. */
async function reabrir(p: Produto): Promise<Produto> {
  const { dados, documentos } = p;
  await p.fechar();
  produto = undefined;
  return abrir({ dados, documentos });
}

async function abrirConfiguracoes(p: Produto): Promise<void> {
  await (await botao(p.driver, 'Configurações', { dentro: 'aside' })).click();
  await esperarTexto(p.driver, 'Quintabel versão 1.1.1');
}

/** Reads a database file with the sqlite3 program, outside Quintabel. */
function sqlite3(arquivo: string, sql: string): string {
  return execFileSync('sqlite3', ['-readonly', arquivo, sql], { encoding: 'utf8' }).trim();
}

async function nomesDosClientes(p: Produto): Promise<string[]> {
  return (await p.consultar('SELECT nome FROM clientes ORDER BY id')).map((linha) => String(linha.nome));
}

async function linhasDeInicio(p: Produto): Promise<number> {
  return (await p.log()).filter((linha) => linha.includes('  programa iniciado, versão 1.1.1; ')).length;
}

describe('backups in the product', () => {
  it('a manual backup holds the data; restoring it starts afresh on them and keeps the replaced data aside', async () => {
    const p = await abrir({ relogio: '2024-03-08 10:00:00' });
    const { driver } = p;
    await passarPrimeiroUso(p);

    // Entering the frame makes the week's automatic backup in the default folder.
    const backups = join(p.documentos, 'Quintabel', 'Backups');
    const automatico = join(backups, 'quintabel_auto_2024-03-08.db');
    // The file appears as soon as VACUUM INTO starts writing it; until it ends the
    // file is locked or incomplete, so it is read only once another program can.
    const legivel = () => {
      try {
        sqlite3(automatico, 'SELECT 1');
        return true;
      } catch {
        return false;
      }
    };
    await driver.wait(async () => existsSync(automatico) && legivel(), 20000, `não ficou legível ${automatico}`);
    expect(sqlite3(automatico, 'SELECT nome FROM empresa')).toBe('Oficina Teste');

    await p.consultar('INSERT INTO clientes (nome) VALUES ($1) RETURNING id', ['Ana do backup']);
    await abrirConfiguracoes(p);
    await esperarTexto(driver, `Pasta: ${backups} (padrão)Último: 08/03/2024 · são mantidas as 8 cópias mais recentes.`);

    const destino = join(pasta, 'quintabel_backup_2024-03-08.db');
    await p.responderDialogo(destino);
    await (await botao(driver, 'Fazer backup agora')).click();
    await esperarTexto(driver, 'Backup salvo com sucesso.');
    expect(sqlite3(destino, 'PRAGMA integrity_check')).toBe('ok');
    expect(sqlite3(destino, 'SELECT nome FROM clientes')).toBe('Ana do backup');
    expect(sqlite3(destino, 'SELECT nome FROM empresa')).toBe('Oficina Teste');
    expect(sqlite3(destino, 'SELECT max(version) FROM _migrations')).toBe('7');

    // Work done after the backup, with the new name in the sidebar.
    await preencher(await campo(driver, 'Nome da empresa *'), 'Oficina Renomeada');
    await (await botao(driver, 'Salvar dados')).click();
    await esperarTexto(driver, 'Dados da empresa salvos.');
    await p.consultar('INSERT INTO clientes (nome) VALUES ($1) RETURNING id', ['Bruno depois do backup']);
    await abrirConfiguracoes(p);
    await esperarTexto(driver, 'Oficina Renomeada', { dentro: 'aside' });

    const inicios = await linhasDeInicio(p);
    await p.responderDialogo(destino);
    await (await botao(driver, 'Restaurar backup')).click();
    await esperarTexto(
      driver,
      'Todos os dados atuais serão substituídos pelos do backup escolhido (uma cópia de segurança dos dados atuais é guardada). O Quintabel será reiniciado.',
      { dentro: '[role=dialog]' },
    );
    await (await botao(driver, 'Restaurar e reiniciar', { dentro: '[role=dialog]' })).click();

    // The program starts again: a new start line, a fresh page on the frame's first screen.
    // Under automation it starts again inside the same process, because
    // WebKitWebDriver deletes the session of a program that exec'd itself.
    await driver.wait(async () => (await linhasDeInicio(p)) === inicios + 1, 20000, 'o programa não reiniciou');
    await esperarTexto(driver, 'Oficina Teste', { dentro: 'aside' });
    expect(await (await driver.findElement({ css: 'aside [aria-current="page"]' })).getText()).toBe('Painel');
    expect(await nomesDosClientes(p)).toEqual(['Ana do backup']);

    const guardado = join(p.dados, 'antes_da_restauracao.db');
    expect(sqlite3(guardado, 'SELECT nome FROM empresa')).toBe('Oficina Renomeada');
    expect(sqlite3(guardado, "SELECT group_concat(nome, '|') FROM clientes")).toBe('Ana do backup|Bruno depois do backup');
    expect((await p.log()).filter((linha) => /  ERRO/.test(linha))).toEqual([]);
  });

  it('a file that is not a backup is refused with the host\'s text and the data stay', async () => {
    const p = await abrir();
    const { driver } = p;
    await passarPrimeiroUso(p);
    await abrirConfiguracoes(p);
    const falso = join(pasta, 'planilha.db');
    await writeFile(falso, 'isto não é um banco de dados');
    await p.responderDialogo(falso);
    await (await botao(driver, 'Restaurar backup')).click();
    await (await botao(driver, 'Restaurar e reiniciar', { dentro: '[role=dialog]' })).click();
    await esperarTexto(driver, /^Não foi possível ler o backup: /);
    expect(await p.consultar('SELECT nome FROM empresa')).toEqual([{ nome: 'Oficina Teste' }]);
    expect(existsSync(join(p.dados, 'restaurar.db'))).toBe(false);
  });
});

describe('password in the product', () => {
  it('is asked at the next start after it was changed; each recovery code is shown once and only the last works', async () => {
    let p = await abrir(await pastasProprias());
    await passarPrimeiroUso(p);
    await abrirConfiguracoes(p);

    const definir = async (senha: string): Promise<string> => {
      await preencher(await campo(p.driver, 'Nova senha'), senha);
      await preencher(await campo(p.driver, 'Repita a senha'), senha);
      await (await botao(p.driver, 'Definir senha')).click();
      const codigo = await esperarTexto(p.driver, /^[A-Z2-9]{4}-[A-Z2-9]{4}-[A-Z2-9]{4}$/, { dentro: '[role=dialog]' });
      return codigo.getText();
    };

    const primeiro = await definir('senha antiga');
    await (await botao(p.driver, 'Já anotei')).click();
    await esperarTexto(p.driver, 'Senha definida. Ela será pedida ao abrir o Quintabel.');
    await esperarTexto(p.driver, 'Uma senha é pedida ao abrir o Quintabel.');
    expect(await p.driver.getPageSource()).not.toContain(primeiro);

    // Changing it: remove the old one and define another.
    await (await botao(p.driver, 'Remover senha')).click();
    await (await botao(p.driver, 'Remover', { dentro: '[role=dialog]' })).click();
    await esperarTexto(p.driver, 'Senha removida.');
    const segundo = await definir('senha nova 2');
    expect(segundo).not.toBe(primeiro);
    await (await botao(p.driver, 'Fechar')).click();
    await esperarSumir(p.driver, segundo);
    const guardados = (await p.consultar('SELECT valor FROM configuracoes')).map((linha) => String(linha.valor));
    expect(guardados.join(' ')).not.toMatch(/senha nova 2|senha antiga/);
    expect(guardados.some((valor) => valor.includes(segundo) || valor.includes(segundo.replace(/-/g, '')))).toBe(false);

    p = await reabrir(p);
    await esperarTexto(p.driver, 'Digite sua senha');
    const entrada = await p.driver.findElement({ css: 'input[type=password]' });
    await digitar(entrada, 'senha antiga', Key.ENTER);
    await esperarTexto(p.driver, 'Senha incorreta.');
    await digitar(entrada, 'senha nova 2', Key.ENTER);
    await esperarTexto(p.driver, 'Oficina Teste', { dentro: 'aside' });
    expect(await p.driver.getPageSource()).not.toContain(segundo);

    p = await reabrir(p);
    await (await botao(p.driver, 'Esqueci minha senha')).click();
    const codigo = await campo(p.driver, 'Código de recuperação');
    await preencher(codigo, primeiro);
    await (await botao(p.driver, 'Remover senha e entrar')).click();
    await esperarTexto(p.driver, 'Código de recuperação incorreto.');
    await preencher(codigo, segundo.toLowerCase().replace(/-/g, ' '));
    await (await botao(p.driver, 'Remover senha e entrar')).click();
    await esperarTexto(p.driver, 'Oficina Teste', { dentro: 'aside' });
    expect(await p.consultar("SELECT chave, valor FROM configuracoes WHERE chave LIKE 'senha%' ORDER BY chave")).toEqual([
      { chave: 'senha_hash', valor: '' },
      { chave: 'senha_recuperacao_hash', valor: '' },
    ]);
  });
});

describe('logo in the product', () => {
  /** The width and height written in a PNG data URL's header. */
  function medidasPng(url: string): [number, number] {
    const png = Buffer.from(url.replace(/^data:image\/png;base64,/, ''), 'base64');
    return [png.readUInt32BE(16), png.readUInt32BE(20)];
  }

  it('a picked picture is scaled and kept only when saved; a file that is not a picture is refused', async () => {
    const p = await abrir();
    const { driver } = p;
    await passarPrimeiroUso(p);
    await abrirConfiguracoes(p);

    const largo = join(pasta, 'logo largo.png');
    const foto = join(pasta, 'foto.jpg');
    const falso = join(pasta, 'não é imagem.png');
    execFileSync('convert', ['-size', '1200x300', 'gradient:#1d4ec4-#84c51b', largo]);
    execFileSync('convert', ['-size', '300x200', 'xc:#e7000b', foto]);
    await writeFile(falso, 'texto qualquer');
    const seletor = await driver.findElement({ css: 'input[type=file]' });
    const logoNaTela = async () =>
      driver.executeScript<string | null>('return document.querySelector(\'img[alt="Logo da empresa"]\')?.src ?? null');

    await seletor.sendKeys(largo);
    await driver.wait(async () => (await logoNaTela()) !== null, 20000, 'o logo não apareceu');
    await botao(driver, 'Remover');
    expect(await p.consultar('SELECT logo FROM empresa')).toEqual([{ logo: '' }]);
    await (await botao(driver, 'Salvar dados')).click();
    await esperarTexto(driver, 'Dados da empresa salvos.');
    const [{ logo }] = await p.consultar('SELECT logo FROM empresa');
    expect(String(logo)).toMatch(/^data:image\/png;base64,/);
    expect(medidasPng(String(logo))).toEqual([400, 100]);

    await seletor.sendKeys(falso);
    await esperarTexto(driver, 'Erro: Não foi possível ler a imagem.');
    expect(await logoNaTela()).toBe(logo);

    // A JPEG becomes a PNG of its own size; leaving without saving keeps the stored logo.
    await seletor.sendKeys(foto);
    await driver.wait(async () => (await logoNaTela()) !== logo, 20000, 'a foto não apareceu');
    expect(medidasPng((await logoNaTela())!)).toEqual([300, 200]);
    await (await botao(driver, 'Painel', { dentro: 'aside' })).click();
    expect(await p.consultar('SELECT logo FROM empresa')).toEqual([{ logo }]);
    await abrirConfiguracoes(p);
    await driver.wait(async () => (await logoNaTela()) === logo, 20000, 'o logo guardado não voltou');
  });
});
