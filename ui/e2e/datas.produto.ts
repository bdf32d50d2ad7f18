// Date fields in the product's own engine, typed into as a person does: a click
// on the field, then keys; the calendar beside them by mouse and by keyboard.

import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { By, Key, WebElement, type WebDriver } from 'selenium-webdriver';
import { abrirProduto, passarPrimeiroUso, type Produto } from './produto';
import { botao, campo, esperarSumir, esperarTexto, valor } from './tela';

const CAPTURAS = process.env.QUINTABEL_CAPTURAS;

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

async function abrir(): Promise<Produto> {
  produto = await abrirProduto({ relogio: '2026-03-15 10:00:00' });
  await passarPrimeiroUso(produto);
  await produto.consultar("INSERT INTO clientes (nome) VALUES ('Ana Souza')");
  return produto;
}

async function novaVenda(driver: WebDriver): Promise<void> {
  await (await botao(driver, 'Vendas', { dentro: 'aside' })).click();
  await (await botao(driver, 'Nova venda')).click();
  await esperarTexto(driver, 'Nova venda', { dentro: 'header' });
  const cliente = await campo(driver, 'Cliente *');
  const ana = By.xpath(".//option[normalize-space()='Ana Souza']");
  await driver.wait(async () => (await cliente.findElements(ana)).length > 0, 20000, 'a lista não ofereceu Ana Souza');
  await cliente.findElement(ana).click();
  await driver.actions().click(await campo(driver, 'Descrição do novo item')).sendKeys('Corte').perform();
  await driver.actions().click(await campo(driver, 'Valor unitário do novo item')).sendKeys('50', Key.ENTER).perform();
  await esperarTexto(driver, 'R$ 50,00', { dentro: 'table' });
}

async function focado(driver: WebDriver, elemento: WebElement): Promise<boolean> {
  return WebElement.equals(await driver.switchTo().activeElement(), elemento);
}

describe('date fields in the product', () => {
  it('"31032026" typed after a click in the middle of the sale date is stored as 2026-03-31 and shown as 31/03/2026', async () => {
    const p = await abrir();
    const { driver } = p;
    await novaVenda(driver);
    const data = await campo(driver, 'Data da venda *');
    expect(await valor(data)).toBe('15/03/2026');

    await driver.actions().click(data).sendKeys('31032026').perform();
    expect(await valor(data)).toBe('31032026');
    await driver.actions().sendKeys(Key.TAB).perform();
    expect(await valor(data)).toBe('31/03/2026');
    if (CAPTURAS) await p.captura(join(CAPTURAS, 'data-venda.png'));
    await (await botao(driver, 'Salvar venda')).click();

    await esperarTexto(driver, 'Venda registrada.');
    expect(await p.consultar('SELECT data_venda FROM vendas')).toEqual([{ data_venda: '2026-03-31' }]);
    await (await botao(driver, 'Editar venda')).click();
    await esperarTexto(driver, 'Editar venda nº 1');
    await driver.wait(async () => (await valor(await campo(driver, 'Data da venda *'))) === '31/03/2026', 20000, 'a data gravada não voltou ao campo');
  });

  it('"31/3/2026" typed into the expense date is stored as 2026-03-31 and listed as 31/03/2026', async () => {
    const p = await abrir();
    const { driver } = p;
    await (await botao(driver, 'Despesas', { dentro: 'aside' })).click();
    await (await botao(driver, 'Nova despesa')).click();
    await driver.actions().click(await campo(driver, 'Fornecedor *')).sendKeys('Papelaria').perform();
    const data = await campo(driver, 'Data *');
    await driver.actions().click(data).sendKeys('31/3/2026').perform();
    await driver.actions().click(await campo(driver, 'Descrição do novo item')).sendKeys('Papel').perform();
    expect(await valor(data)).toBe('31/03/2026');
    await driver.actions().click(await campo(driver, 'Valor unitário do novo item')).sendKeys('20', Key.ENTER).perform();
    await esperarTexto(driver, 'Total R$ 20,00');
    await (await botao(driver, 'Salvar despesa')).click();

    await esperarTexto(driver, 'Despesa salva.');
    expect(await p.consultar('SELECT data FROM despesas')).toEqual([{ data: '2026-03-31' }]);
    await esperarTexto(driver, '31/03/2026', { dentro: 'tbody' });
  });

  it('an impossible date or a year out of range is refused with its sentence, and nothing is stored until it is mended', async () => {
    const p = await abrir();
    const { driver } = p;
    await novaVenda(driver);
    const data = await campo(driver, 'Data da venda *');
    for (const [digitado, frase] of [
      ['31022026', 'A data 31/02/2026 não existe.'],
      ['31/03/0026', 'O ano deve estar entre 1900 e 2100.'],
    ]) {
      await driver.actions().click(data).keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).sendKeys(digitado).perform();
      await (await botao(driver, 'Salvar venda')).click();
      await esperarTexto(driver, frase, { dentro: '#conteudo' });
      await esperarTexto(driver, frase, { dentro: '[role=alert]' });
      expect(await data.getAttribute('aria-invalid')).toBe('true');
      expect(await valor(data)).toBe(digitado);
      expect(await p.consultar('SELECT COUNT(*) AS n FROM vendas')).toEqual([{ n: 0 }]);
    }
    if (CAPTURAS) await p.captura(join(CAPTURAS, 'data-recusada.png'));

    await driver.actions().click(data).keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).sendKeys('28022026').perform();
    expect(await data.getAttribute('aria-invalid')).toBe('false');
    await esperarSumir(driver, 'O ano deve estar entre 1900 e 2100.', { dentro: '#conteudo' });
    await (await botao(driver, 'Salvar venda')).click();
    await esperarTexto(driver, 'Venda registrada.');
    expect(await p.consultar('SELECT data_venda FROM vendas')).toEqual([{ data_venda: '2026-02-28' }]);
  });

  it('the calendar picks a day by mouse and by keys, gives the focus back, and the arrows move the day', async () => {
    const p = await abrir();
    const { driver } = p;
    await novaVenda(driver);
    const data = await campo(driver, 'Data da venda *');

    await (await botao(driver, 'Abrir calendário')).click();
    await esperarTexto(driver, 'Março de 2026', { dentro: '[role=dialog]' });
    if (CAPTURAS) await p.captura(join(CAPTURAS, 'calendario.png'));
    await (await botao(driver, 'Próximo mês')).click();
    await esperarTexto(driver, 'Abril de 2026', { dentro: '[role=dialog]' });
    await (await botao(driver, '10 de abril de 2026, sexta-feira')).click();
    await esperarSumir(driver, 'Abril de 2026');
    expect(await valor(data)).toBe('10/04/2026');
    expect(await focado(driver, data)).toBe(true);

    // Alt+↓ opens it on the field's day; the arrows walk the grid, Enter picks.
    await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_DOWN).keyUp(Key.ALT).perform();
    await esperarTexto(driver, 'Abril de 2026', { dentro: '[role=dialog]' });
    await driver.actions().sendKeys(Key.ARROW_RIGHT, Key.ARROW_DOWN, Key.ENTER).perform();
    await esperarSumir(driver, 'Abril de 2026');
    expect(await valor(data)).toBe('18/04/2026');
    expect(await focado(driver, data)).toBe(true);

    // Esc closes the calendar alone and leaves the date as it was.
    await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_DOWN).keyUp(Key.ALT).sendKeys(Key.ARROW_LEFT, Key.ESCAPE).perform();
    await esperarSumir(driver, 'Abril de 2026');
    expect(await valor(data)).toBe('18/04/2026');

    await driver.actions().sendKeys(Key.ARROW_UP, Key.ARROW_UP).perform();
    expect(await valor(data)).toBe('20/04/2026');
    await (await botao(driver, 'Salvar venda')).click();
    await esperarTexto(driver, 'Venda registrada.');
    expect(await p.consultar('SELECT data_venda FROM vendas')).toEqual([{ data_venda: '2026-04-20' }]);
  });
});
