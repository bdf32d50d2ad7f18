// Expenses used as a shop owner would, in the product's own window.

import { Key, WebElement } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { abrirProduto, passarPrimeiroUso, type Produto } from './produto';
import { botao, campo, digitar, esperarTexto, valor } from './tela';

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

describe('expenses in the product', () => {
  it('an expense typed with three items is stored and listed with its total', async () => {
    produto = await abrirProduto({ relogio: '2024-05-20 10:00:00' });
    const { driver } = produto;
    await passarPrimeiroUso(produto);
    await produto.consultar("INSERT INTO despesas (fornecedor, data, total) VALUES ('Mercado São Jorge', '2024-05-01', 20)");

    await (await botao(driver, 'Despesas', { dentro: 'aside' })).click();
    await esperarTexto(driver, '1 lançamento(s) · R$ 20,00');
    await (await botao(driver, 'Nova despesa')).click();

    const fornecedor = await campo(driver, 'Fornecedor *');
    await driver.wait(
      async () => WebElement.equals(await driver.switchTo().activeElement(), fornecedor),
      5000,
      'o fornecedor não recebeu o foco',
    );
    expect(await valor(await campo(driver, 'Data *'))).toBe('20/05/2024');
    await digitar(fornecedor, '  Papelaria Central  ');

    const descricao = await campo(driver, 'Descrição do novo item');
    for (const [texto, preco] of [['Papel A4', '24,90'], ['Caneta', '2,50'], ['Grampos', '7']]) {
      await digitar(descricao, texto);
      await digitar(await campo(driver, 'Valor unitário do novo item'), preco, Key.ENTER);
      await esperarTexto(driver, texto === 'Grampos' ? /^3 item\(ns\)/ : /item\(ns\)/);
    }
    expect(await WebElement.equals(await driver.switchTo().activeElement(), descricao)).toBe(true);
    await esperarTexto(driver, 'Total R$ 34,40');
    await digitar(await campo(driver, 'Observação'), 'Nota 123');
    await (await botao(driver, 'Salvar despesa')).click();

    await esperarTexto(driver, 'Despesa salva.');
    await esperarTexto(driver, '2 lançamento(s) · R$ 54,40');
    await esperarTexto(driver, 'Papelaria Central', { dentro: 'tbody' });
    const [despesa] = await produto.consultar("SELECT id, fornecedor, data, total, observacao FROM despesas WHERE data = '2024-05-20'");
    expect(despesa).toMatchObject({ fornecedor: 'Papelaria Central', total: 34.4, observacao: 'Nota 123' });
    const itens = await produto.consultar(
      'SELECT quantidade, descricao, subtotal FROM itens_despesa WHERE despesa_id = $1 ORDER BY id',
      [despesa.id],
    );
    expect(itens).toEqual([
      { quantidade: 1, descricao: 'Papel A4', subtotal: 24.9 },
      { quantidade: 1, descricao: 'Caneta', subtotal: 2.5 },
      { quantidade: 1, descricao: 'Grampos', subtotal: 7 },
    ]);
    const linha = await driver.findElement({ xpath: "//tbody/tr[td[normalize-space()='Papelaria Central']]" });
    // textContent, since the driver reads a cut-off cell as empty.
    const celulas = await driver.executeScript<string[]>(
      'return [...arguments[0].cells].slice(1, 5).map((td) => td.textContent)',
      linha,
    );
    expect(celulas.map((t) => t.replace(/\s+/g, ' '))).toEqual(['20/05/2024', 'Papelaria Central', 'Nota 123', 'R$ 34,40']);

  });
});
