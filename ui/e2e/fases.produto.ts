import { afterEach, describe, expect, it } from 'vitest';
import { abrirProduto, type OpcoesProduto, type Produto } from './produto';
import { botao, campo, esperarTexto, preencher, valor } from './tela';

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

async function abrir(opcoes: OpcoesProduto = {}) {
  produto = await abrirProduto(opcoes);
  return produto;
}

/** The log's texts without their timestamps. */
async function textosDoLog(p: Produto): Promise<string[]> {
  return (await p.log()).map((linha) => linha.replace(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d {2}/, ''));
}

async function esperarNoLog(p: Produto, esperada: string | RegExp): Promise<string[]> {
  let textos: string[] = [];
  await p.driver.wait(
    async () => {
      textos = await textosDoLog(p);
      return textos.some((t) => (typeof esperada === 'string' ? t === esperada : esperada.test(t)));
    },
    20000,
    `o log não mostrou ${String(esperada)}`,
  );
  return textos;
}

describe('start phases in the product', () => {
  it('a new database asks for the company, then opens the frame on Painel', async () => {
    const p = await abrir();
    const { driver } = p;
    await esperarTexto(driver, 'Vamos configurar sua empresa');
    await esperarNoLog(p, 'tela carregada');
    await esperarNoLog(p, 'banco aberto: migração 2, 0 clientes');

    const nome = await campo(driver, 'Nome da empresa *');
    await preencher(nome, '   ');
    await (await botao(driver, 'Começar a usar')).click();
    await esperarTexto(driver, 'Informe o nome da empresa.');

    await preencher(nome, '  Oficina do Zé Ltda.  ');
    const uf = await campo(driver, 'UF');
    await uf.sendKeys('spx');
    expect(await valor(uf)).toBe('SP');
    await (await botao(driver, 'Começar a usar')).click();

    await esperarTexto(driver, 'Bem-vindo!');
    await esperarTexto(driver, 'Oficina do Zé Ltda.', { dentro: 'aside' });
    expect(await (await driver.findElement({ css: 'aside [aria-current="page"]' })).getText()).toBe('Painel');

    const [empresa] = await p.consultar("SELECT nome, estado FROM empresa WHERE id = 1");
    expect(empresa).toEqual({ nome: 'Oficina do Zé Ltda.', estado: 'SP' });
    expect((await textosDoLog(p)).filter((t) => t.startsWith('ERRO'))).toEqual([]);
  });
});
