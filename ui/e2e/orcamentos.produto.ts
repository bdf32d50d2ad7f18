// Quotes used as a shop owner would, in the product's own window.

import { By, Key, type WebDriver } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { abrirProduto, passarPrimeiroUso, type Produto } from './produto';
import { botao, campo, digitar, digitarPorCima, esperarTexto, preencher, valor } from './tela';

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

/** The text of the quote's situation cell in the list. */
async function situacaoNaLista(driver: WebDriver, id: number): Promise<string> {
  const linha = await driver.findElement(By.xpath(`//tbody/tr[td[1][normalize-space()='${id}']]`));
  return driver.executeScript<string>('return arguments[0].cells[5].textContent', linha);
}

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
    await digitarPorCima(dias, '30');
    await esperarTexto(driver, 'Válido até 31/05/2024');

    await digitar(await campo(driver, 'Descrição do novo item'), 'Revisão completa');
    await digitar(await campo(driver, 'Valor unitário do novo item'), '450', Key.ENTER);
    await esperarTexto(driver, 'Total R$ 450,00');
    await digitar(await campo(driver, /^Observações/), 'Garantia de 90 dias');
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

  it('"Salvar e gerar venda" leads to a sale; once saved the quote links to it, and deleting the sale reopens it', async () => {
    produto = await abrirProduto({ relogio: '2024-05-01 09:00:00' });
    const p = produto;
    const { driver } = p;
    await passarPrimeiroUso(p);
    await p.consultar("INSERT INTO clientes (nome) VALUES ('Ana Souza')");

    await (await botao(driver, 'Orçamentos', { dentro: 'aside' })).click();
    await (await botao(driver, 'Novo orçamento')).click();
    const cliente = await campo(driver, 'Cliente');
    await driver.wait(async () => (await cliente.findElements({ css: 'option' })).length === 2, 10000);
    await (await cliente.findElement({ xpath: "option[normalize-space()='Ana Souza']" })).click();
    await digitar(await campo(driver, 'Descrição do novo item'), 'Revisão completa');
    await digitar(await campo(driver, 'Valor unitário do novo item'), '450', Key.ENTER);
    await esperarTexto(driver, 'Total R$ 450,00');
    await digitar(await campo(driver, /^Observações/), 'Garantia de 90 dias');
    await (await botao(driver, 'Salvar e gerar venda')).click();

    await esperarTexto(driver, 'Orçamento salvo.');
    await esperarTexto(driver, 'A partir do orçamento nº 1');
    expect(await p.consultar('SELECT id, venda_id FROM orcamentos')).toEqual([{ id: 1, venda_id: null }]);
    await esperarTexto(driver, 'Total R$ 450,00');
    await (await botao(driver, 'Salvar venda')).click();
    await esperarTexto(driver, 'Venda registrada.');
    await esperarTexto(driver, 'Venda nº 1');
    expect(await p.consultar('SELECT id, orcamento_id, total, observacao FROM vendas')).toEqual([
      { id: 1, orcamento_id: 1, total: 450, observacao: 'Garantia de 90 dias' },
    ]);
    expect(await p.consultar('SELECT descricao, subtotal FROM itens_venda')).toEqual([
      { descricao: 'Revisão completa', subtotal: 450 },
    ]);
    expect(await p.consultar('SELECT venda_id FROM orcamentos')).toEqual([{ venda_id: 1 }]);

    await (await botao(driver, 'Orçamentos', { dentro: 'aside' })).click();
    await esperarTexto(driver, '1 orçamento(s)');
    await driver.wait(async () => (await situacaoNaLista(driver, 1)) === 'Venda nº 1 →', 10000, 'o orçamento não mostrou a venda');
    expect(await driver.findElements(By.css('tbody button[aria-label="Converter em venda"]'))).toHaveLength(0);
    await (await botao(driver, 'Venda nº 1 →')).click();

    await (await botao(driver, 'Excluir venda')).click();
    await (await botao(driver, 'Excluir', { dentro: '[role=dialog]' })).click();
    await esperarTexto(driver, 'Venda excluída.');
    expect(await p.consultar('SELECT venda_id FROM orcamentos')).toEqual([{ venda_id: null }]);
    await (await botao(driver, 'Orçamentos', { dentro: 'aside' })).click();
    await esperarTexto(driver, '1 orçamento(s)');
    await driver.wait(async () => (await situacaoNaLista(driver, 1)) === 'Em aberto', 10000, 'o orçamento não reabriu');
    await botao(driver, 'Converter em venda', { dentro: 'tbody' });
  });
});
