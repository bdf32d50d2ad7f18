// The item editor in the product's own engine, typed into as a person does: a
// click on the field, then keys. What a field shows when Enter saves the form is
// what the form saves.

import { afterEach, describe, expect, it } from 'vitest';
import { By, Key } from 'selenium-webdriver';
import { abrirProduto, passarPrimeiroUso, type Produto } from './produto';
import { botao, campo, esperarTexto } from './tela';

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

describe('the item editor', () => {
  it('a quantity changed in an existing row and confirmed with Enter is the one saved', async () => {
    produto = await abrirProduto({ relogio: '2024-03-15 10:00:00' });
    await passarPrimeiroUso(produto);
    const { driver } = produto;
    await produto.consultar("INSERT INTO clientes (nome) VALUES ('Ana Souza')");

    await (await botao(driver, 'Vendas', { dentro: 'aside' })).click();
    await (await botao(driver, 'Nova venda')).click();
    await esperarTexto(driver, 'Nova venda', { dentro: 'header' });
    const cliente = await campo(driver, 'Cliente *');
    await driver.wait(async () => (await cliente.findElements(By.xpath(".//option[normalize-space()='Ana Souza']"))).length > 0, 20000);
    await cliente.findElement(By.xpath(".//option[normalize-space()='Ana Souza']")).click();
    await driver.actions().click(await campo(driver, 'Quantidade do novo item')).keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).sendKeys('2').perform();
    await driver.actions().click(await campo(driver, 'Descrição do novo item')).sendKeys('Bolo de pote').perform();
    await driver.actions().click(await campo(driver, 'Valor unitário do novo item')).sendKeys('10', Key.ENTER).perform();
    await esperarTexto(driver, 'R$ 20,00', { dentro: 'table' });
    await (await botao(driver, 'Salvar venda')).click();
    await esperarTexto(driver, 'Venda registrada.');

    await (await botao(driver, 'Editar venda')).click();
    await esperarTexto(driver, 'Editar venda nº 1');
    const quantidade = await campo(driver, 'Quantidade');
    await driver.actions().click(quantidade).keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).sendKeys('5', Key.ENTER).perform();
    await esperarTexto(driver, 'Venda atualizada.');

    expect(await produto.consultar('SELECT quantidade, subtotal FROM itens_venda')).toEqual([{ quantidade: 5, subtotal: 50 }]);
    expect(await produto.consultar('SELECT total FROM vendas')).toEqual([{ total: 50 }]);
  });
});
