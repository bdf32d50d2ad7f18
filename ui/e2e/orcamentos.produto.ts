// Quotes used as a shop owner would, in the product's own window.

import { Key } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { abrirProduto, passarPrimeiroUso, type Produto } from './produto';
import { botao, campo, esperarTexto, preencher, valor } from './tela';

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

describe('quotes in the product', () => {
  it('a quote typed in the form is stored, listed as open, and printed from the list', async () => {
    produto = await abrirProduto({ relogio: '2024-05-01 09:00:00' });
    const { driver } = produto;
    await passarPrimeiroUso(produto);
    await produto.consultar("INSERT INTO clientes (nome) VALUES ('Oficina Três Irmãos')");

    await (await botao(driver, 'Orçamentos', { dentro: 'aside' })).click();
    await esperarTexto(driver, 'Nenhum orçamento encontrado.');
    await (await botao(driver, 'Criar orçamento')).click();
    await esperarTexto(driver, 'Válido até 16/05/2024');

    const cliente = await campo(driver, 'Cliente');
    await driver.wait(async () => (await cliente.findElements({ css: 'option' })).length === 2, 10000);
    await (await cliente.findElement({ xpath: "option[normalize-space()='Oficina Três Irmãos']" })).click();

    const dias = await campo(driver, /^Validade \(dias\)/);
    await preencher(dias, '');
    expect(await valor(dias)).toBe('1');
    await esperarTexto(driver, 'Válido até 02/05/2024');
    // Typed over the selection: clearing first would put 1 back before the 3.
    await dias.sendKeys(Key.chord(Key.CONTROL, 'a'));
    await dias.sendKeys('30');
    await esperarTexto(driver, 'Válido até 31/05/2024');

    await (await campo(driver, 'Descrição do novo item')).sendKeys('Revisão completa');
    await (await campo(driver, 'Valor unitário do novo item')).sendKeys('450', Key.ENTER);
    await esperarTexto(driver, 'Total R$ 450,00');
    await (await campo(driver, /^Observações/)).sendKeys('Garantia de 90 dias');
    await (await botao(driver, 'Salvar')).click();

    await esperarTexto(driver, 'Orçamento salvo.');
    await esperarTexto(driver, '1 orçamento(s)');
    await esperarTexto(driver, 'Em aberto', { dentro: 'tbody' });
    expect(await produto.consultar('SELECT cliente_id, data_orcamento, validade_dias, total, observacao, venda_id FROM orcamentos'))
      .toEqual([
        {
          cliente_id: 1,
          data_orcamento: '2024-05-01',
          validade_dias: 30,
          total: 450,
          observacao: 'Garantia de 90 dias',
          venda_id: null,
        },
      ]);

    await (await botao(driver, 'Imprimir', { dentro: 'tbody' })).click();
    await driver.wait(async () => (await produto!.operacoesShell()).length === 1, 20000, 'o documento não foi aberto');
    const [aberto] = await produto.operacoesShell();
    expect(aberto.op).toBe('abrir_arquivo');
    expect(String(aberto.caminho)).toMatch(/\/Quintabel\/Orcamentos\/Orcamento_000001_Oficina_Tres_Irmaos\.pdf$/);
  });
});
