// CampoMoeda under real mouse clicks and keys in the product's engine. No
// screen that holds one is reachable yet, so the widget itself is compiled on
// its own and mounted over the program's page: same engine, same style sheet,
// same input events a user makes.

import { fileURLToPath } from 'node:url';
import { Key, type WebDriver, type WebElement } from 'selenium-webdriver';
import { build, type Rolldown } from 'vite';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { abrirProduto, type Produto } from './produto';
import { campo, esperarTexto, valor } from './tela';

let produto: Produto;
let banco = '';

beforeAll(async () => {
  const saida = (await build({
    configFile: false,
    mode: 'production',
    root: fileURLToPath(new URL('..', import.meta.url)),
    logLevel: 'silent',
    // Vitest runs with NODE_ENV=test, which would otherwise pick the development JSX runtime.
    oxc: { jsx: { runtime: 'automatic', development: false } },
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      write: false,
      minify: false,
      lib: { entry: fileURLToPath(new URL('./bancoCampoMoeda.tsx', import.meta.url)), formats: ['iife'], name: 'banco' },
    },
  })) as Rolldown.RolldownOutput[];
  banco = saida[0].output[0].code;
  produto = await abrirProduto();
  await esperarTexto(produto.driver, 'Vamos configurar sua empresa');
});

afterAll(async () => {
  await produto?.fechar();
});

async function montar(driver: WebDriver): Promise<{ entrada: WebElement; antes: WebElement }> {
  await driver.executeScript(`document.querySelectorAll('[data-banco]').forEach((el) => el.remove());
    ${banco}
    document.body.lastElementChild.setAttribute('data-banco', '');`);
  return { entrada: await campo(driver, 'Valor'), antes: await campo(driver, 'Antes') };
}

function selecao(entrada: WebElement): Promise<[number, number]> {
  return entrada.getDriver().executeScript('return [arguments[0].selectionStart, arguments[0].selectionEnd];', entrada);
}

async function numero(driver: WebDriver): Promise<number> {
  return Number(await (await driver.findElement({ css: '[data-banco] output' })).getAttribute('data-valor'));
}

describe('CampoMoeda in the product engine', () => {
  it('a mouse click selects the whole amount, so typing replaces it; a second click places the caret', async () => {
    const { driver } = produto;
    const { entrada } = await montar(driver);
    expect(await valor(entrada)).toBe('1.234,50');

    await entrada.click();
    expect(await selecao(entrada)).toEqual([0, '1.234,50'.length]);
    await driver.actions().sendKeys('9').perform();
    expect(await valor(entrada)).toBe('9');
    expect(await numero(driver)).toBe(9);

    // Once in the field, a click is for editing: it must not select it all again.
    await entrada.click();
    const [inicio, fim] = await selecao(entrada);
    expect(inicio).toBe(fim);
    await driver.actions().sendKeys('0').perform();
    expect(['90', '09']).toContain(await valor(entrada));
  });

  it('a first click after Tab brought the focus still selects the whole amount, so typing replaces it', async () => {
    const { driver } = produto;
    const { entrada, antes } = await montar(driver);

    await antes.click();
    await driver.actions().sendKeys(Key.TAB).perform();
    // Near the end of the amount, where a caret would append to it.
    const { width } = await entrada.getRect();
    await driver.actions().move({ origin: entrada, x: Math.floor(width / 2) - 6, y: 0 }).click().perform();
    expect(await selecao(entrada)).toEqual([0, '1.234,50'.length]);
    await driver.actions().sendKeys('100').perform();
    expect(await valor(entrada)).toBe('100');
    expect(await numero(driver)).toBe(100);
  });

  it('Tab into the field selects the whole amount; leaving it shows the amount formatted', async () => {
    const { driver } = produto;
    const { entrada, antes } = await montar(driver);

    await antes.click();
    await driver.actions().sendKeys(Key.TAB).perform();
    expect(await selecao(entrada)).toEqual([0, '1.234,50'.length]);
    await driver.actions().sendKeys('75,5').perform();
    expect(await numero(driver)).toBe(75.5);

    await driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
    expect(await valor(entrada)).toBe('75,50');
  });
});
