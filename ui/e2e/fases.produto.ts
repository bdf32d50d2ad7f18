import { createHash } from 'node:crypto';
import { mkdir, mkdtemp, rm, rmdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Key } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { salvarConfig, salvarEmpresa } from '../data/banco';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { conferirSenha, hashCodigo, hashSenha } from '../settings/senha';
import { dadosPreparados } from './dadosPreparados';
import { abrirProduto, esperarNoLog, idiomaDoMotor, soNoPrograma, textosDoLog, type OpcoesProduto, type Produto } from './produto';
import { botao, campo, digitar, esperarSumir, esperarTexto, preencher, valor } from './tela';

let produto: Produto | undefined;
const pastas: string[] = [];

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
  for (const pasta of pastas.splice(0)) await rm(pasta, { recursive: true, force: true });
});

async function abrir(opcoes: OpcoesProduto = {}) {
  produto = await abrirProduto(opcoes);
  return produto;
}

const EMPRESA = { ...EMPRESA_VAZIA, nome: 'Papelaria Aurora' };

/** A data folder holding the company and a password (and maybe a recovery code). */
async function empresaComSenha(senhaHash: string | (() => Promise<string>), codigo = ''): Promise<string> {
  const dados = await dadosPreparados(async () => {
    await salvarEmpresa(EMPRESA);
    await salvarConfig('senha_hash', typeof senhaHash === 'string' ? senhaHash : await senhaHash());
    await salvarConfig('senha_recuperacao_hash', codigo === '' ? '' : await hashCodigo(codigo));
  });
  pastas.push(dados);
  return dados;
}

async function configuracao(p: Produto, chave: string): Promise<unknown> {
  const [linha] = await p.consultar('SELECT valor FROM configuracoes WHERE chave = $1', [chave]);
  return linha?.valor;
}

describe('start phases in the product', () => {
  it('a new database asks for the company, then opens the frame on Painel', async () => {
    const p = await abrir();
    const { driver } = p;
    await esperarTexto(driver, 'Vamos configurar sua empresa');
    await esperarNoLog(p, 'tela carregada');
    await esperarNoLog(p, 'banco aberto: migração 7, 0 clientes');

    const nome = await campo(driver, 'Nome da empresa *');
    await preencher(nome, '   ');
    await (await botao(driver, 'Começar a usar')).click();
    await esperarTexto(driver, 'Informe o nome da empresa.');

    await preencher(nome, '  Oficina do Zé Ltda.  ');
    const uf = await campo(driver, 'UF');
    await digitar(uf, 'spx');
    expect(await valor(uf)).toBe('SP');
    await (await botao(driver, 'Começar a usar')).click();

    await esperarTexto(driver, 'Bem-vindo!');
    await esperarTexto(driver, 'Oficina do Zé Ltda.', { dentro: 'aside' });
    expect(await (await driver.findElement({ css: 'aside [aria-current="page"]' })).getText()).toBe('Painel');
    // The desktop program gives its engine Brazilian Portuguese whatever the desktop's locale; a
    // browser keeps its own, which the date fields must not follow.
    expect(await driver.executeScript('return navigator.language')).toBe(idiomaDoMotor());

    expect(await p.consultar('SELECT nome, estado FROM empresa WHERE id = 1')).toEqual([
      { nome: 'Oficina do Zé Ltda.', estado: 'SP' },
    ]);
    expect((await textosDoLog(p)).filter((t) => t.startsWith('ERRO'))).toEqual([]);
  });

  it('a stored password asks for it; a wrong one is refused and the recovery code removes it', async () => {
    const p = await abrir({ dados: await empresaComSenha(() => hashSenha('abcd'), 'ABCD-EFGH-JKMN') });
    const { driver } = p;

    const senha = await campo(driver, 'Senha');
    // The field has the focus when the screen opens: typing goes straight in.
    await driver.actions().sendKeys('abce').perform();
    expect(await valor(senha)).toBe('abce');
    await digitar(senha, Key.ENTER);
    await esperarTexto(driver, 'Senha incorreta.');
    expect(await valor(senha)).toBe('');
    await digitar(senha, 'a');
    await esperarSumir(driver, 'Senha incorreta.');

    await (await botao(driver, 'Esqueci minha senha')).click();
    const codigo = await campo(driver, 'Código de recuperação');
    await preencher(codigo, 'abcd efgh jkmp');
    await (await botao(driver, 'Remover senha e entrar')).click();
    await esperarTexto(driver, 'Código de recuperação incorreto.');

    await preencher(codigo, 'abcd efgh jkmn');
    await (await botao(driver, 'Remover senha e entrar')).click();
    await esperarTexto(driver, 'Senha removida. Se quiser, defina uma nova em Configurações.');
    await esperarTexto(driver, 'Papelaria Aurora', { dentro: 'aside' });
    expect(await configuracao(p, 'senha_hash')).toBe('');
    expect(await configuracao(p, 'senha_recuperacao_hash')).toBe('');
  });

  it('a password stored in the old hex form opens the frame and is stored again salted', async () => {
    const antigo = createHash('sha256').update('lamparina-zeta-q7x:ção 123').digest('hex');
    const p = await abrir({ dados: await empresaComSenha(antigo) });
    const { driver } = p;

    await preencher(await campo(driver, 'Senha'), 'ção 123');
    await (await botao(driver, 'Entrar')).click();
    await esperarTexto(driver, 'Papelaria Aurora', { dentro: 'aside' });

    let guardado = '';
    await driver.wait(async () => {
      guardado = String(await configuracao(p, 'senha_hash'));
      return guardado.startsWith('pbkdf2-sha256$');
    }, 20000, 'a senha não foi guardada de novo na forma nova');
    expect(await conferirSenha('ção 123', guardado)).toBe(true);
  });

  // Under chromedriver Chromium dispatches no unhandledrejection event at all, not even to a
  // listener the test adds itself: the rejection is shown in the WebKit run only.
  soNoPrograma('an unhandled failure is shown and logged', async () => {
    const dados = await dadosPreparados(() => salvarEmpresa(EMPRESA));
    pastas.push(dados);
    const p = await abrir({ dados });
    await esperarTexto(p.driver, 'Papelaria Aurora', { dentro: 'aside' });
    await p.driver.executeScript("void Promise.reject(new Error('falha de teste'));");
    await esperarTexto(p.driver, 'Erro: falha de teste');
    await esperarNoLog(p, 'ERRO não tratado: falha de teste');
  });

  it('a database that cannot be opened is reported, and trying again opens it', async () => {
    const dados = await mkdtemp(join(tmpdir(), 'quintabel-dados-'));
    pastas.push(dados);
    // A folder where the database file should be makes every opening fail.
    await mkdir(join(dados, 'quintabel.db'));
    const p = await abrir({ dados });
    const { driver } = p;

    await esperarTexto(driver, /^Não foi possível abrir o banco de dados: /);
    await esperarTexto(driver, /^Erro: Não foi possível abrir o banco de dados: /);
    await esperarNoLog(p, /^ERRO não tratado: Não foi possível abrir o banco de dados: /);

    await rmdir(join(dados, 'quintabel.db'));
    await (await botao(driver, 'Tentar novamente')).click();
    await esperarTexto(driver, 'Vamos configurar sua empresa');
  });
});
