// The clients page in the product's own engine, used as a shop owner would:
// register clients, find them, receive a payment spread over two sales and
// hand over the voucher.

import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Key, type WebDriver } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { abrirProduto, passarPrimeiroUso, type Produto } from './produto';
import { botao, campo, digitar, esperarSumir, esperarTexto, preencher, valor } from './tela';

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

/**
 * Screenshots for looking at the screens, kept beside the other temporary files.
 * WebKitWebDriver answers a screenshot only after the page paints again, which a
 * still page (no caret blinking) never does: an invisible outline toggling on
 * the body keeps it painting while the picture is taken.
 */
async function captura(p: Produto, nome: string): Promise<void> {
  await p.driver.executeScript(
    "let v = 0; window.__repintar = setInterval(() => { v = 1 - v; document.body.style.outline = v + 'px solid transparent'; }, 50);",
  );
  try {
    await p.captura(join(tmpdir(), `quintabel-${nome}.png`));
  } finally {
    await p.driver.executeScript("clearInterval(window.__repintar); document.body.style.outline = '';");
  }
}

/** The first line of each body row of the clients table: the client's name. */
function nomesNaTabela(driver: WebDriver): Promise<string[]> {
  return driver.executeScript<string[]>(
    "return [...document.querySelectorAll('main tbody tr')].map((tr) => tr.querySelector('td div').textContent)",
  );
}

async function esperarNomes(driver: WebDriver, esperados: string[]): Promise<void> {
  let vistos: string[] = [];
  await driver.wait(
    async () => {
      vistos = await nomesNaTabela(driver);
      return JSON.stringify(vistos) === JSON.stringify(esperados);
    },
    20000,
  ).catch(() => {
    throw new Error(`a tabela mostra ${JSON.stringify(vistos)}, esperado ${JSON.stringify(esperados)}`);
  });
}

/** The texts of a client's row, cell by cell, with blanks made one. */
function celulasDe(driver: WebDriver, nome: string): Promise<string[]> {
  return driver.executeScript<string[]>(
    `const tr = [...document.querySelectorAll('main tbody tr')].find((l) => l.querySelector('td div').textContent === arguments[0]);
     return tr ? [...tr.querySelectorAll('td')].map((td) => td.textContent.replace(/\\s+/g, ' ').trim()) : [];`,
    nome,
  );
}

async function esperarCelula(driver: WebDriver, nome: string, coluna: number, esperado: string): Promise<void> {
  await driver.wait(async () => (await celulasDe(driver, nome))[coluna] === esperado, 20000, `${nome}: ${esperado}`);
}

async function cadastrar(driver: WebDriver, campos: [string, string][]): Promise<void> {
  await (await botao(driver, 'Novo cliente', { dentro: 'main' })).click();
  await esperarTexto(driver, 'Novo cliente', { dentro: '[role=dialog]' });
  for (const [rotulo, texto] of campos) await digitar(await campo(driver, rotulo, { dentro: '[role=dialog]' }), texto);
  await digitar(await campo(driver, 'Nome *', { dentro: '[role=dialog]' }), Key.ENTER);
  await esperarSumir(driver, 'Novo cliente', { dentro: '[role=dialog]' });
}

const abrirClientes = async (driver: WebDriver) => (await botao(driver, 'Clientes', { dentro: 'aside' })).click();

describe('clients in the product', () => {
  it('registers and finds clients, receives 100.00 over two sales oldest first and hands over the voucher', async () => {
    const p = (produto = await abrirProduto({ relogio: '2024-03-01 10:00:00' }));
    const { driver } = p;
    await passarPrimeiroUso(p);
    await abrirClientes(driver);
    await esperarTexto(driver, 'Nenhum cliente cadastrado ainda.');
    await esperarTexto(driver, '0 cadastrado(s) · R$ 0,00 a receber');

    await (await botao(driver, 'Novo cliente', { dentro: 'main' })).click();
    const nome = await campo(driver, 'Nome *', { dentro: '[role=dialog]' });
    expect(await driver.executeScript('return document.activeElement === arguments[0]', nome)).toBe(true);
    await digitar(nome, 'Maria Aparecida');
    const documento = await campo(driver, 'CPF / CNPJ');
    await digitar(documento, '12345678901');
    expect(await valor(documento)).toBe('123.456.789-01');
    await digitar(await campo(driver, 'WhatsApp'), '11987654321');
    await digitar(await campo(driver, 'E-mail'), 'maria@exemplo.com');
    await digitar(await campo(driver, 'Cidade'), 'Campinas');
    const uf = await campo(driver, 'UF');
    await digitar(uf, 'spx');
    expect(await valor(uf)).toBe('SP');
    await captura(p, 'dialogo-cliente');
    await digitar(nome, Key.ENTER);
    await esperarTexto(driver, 'Cliente cadastrado.');
    await esperarNomes(driver, ['Maria Aparecida']);
    expect(await p.consultar('SELECT nome, cpf_cnpj, whatsapp, email, cidade, estado FROM clientes')).toEqual([
      {
        nome: 'Maria Aparecida',
        cpf_cnpj: '123.456.789-01',
        whatsapp: '(11) 98765-4321',
        email: 'maria@exemplo.com',
        cidade: 'Campinas',
        estado: 'SP',
      },
    ]);

    await cadastrar(driver, [
      ['Nome *', 'José Carlos'],
      ['Cidade', 'Recife'],
    ]);
    await esperarNomes(driver, ['José Carlos', 'Maria Aparecida']);

    // The database's LIKE ignores case for A to Z only.
    const busca = await campo(driver, 'Buscar por nome, documento, telefone, e-mail ou cidade…');
    await digitar(busca, 'MARIA');
    await esperarNomes(driver, ['Maria Aparecida']);
    await preencher(busca, 'JOSÉ');
    await esperarTexto(driver, 'Nenhum cliente encontrado.');
    await preencher(busca, 'José');
    await esperarNomes(driver, ['José Carlos']);
    await preencher(busca, '');
    await esperarNomes(driver, ['José Carlos', 'Maria Aparecida']);

    // No sale form yet: the two sales go in through the product's own bridge.
    const [{ id: maria }] = await p.consultar("SELECT id FROM clientes WHERE nome = 'Maria Aparecida'");
    const vendas: number[] = [];
    for (const [data, valorParcela, vencimento] of [
      ['2024-01-05', 80, '2024-02-05'],
      ['2024-02-01', 60, '2024-03-05'],
    ] as const) {
      const [{ id }] = await p.consultar(
        "INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, $2, $3, 'parcelado') RETURNING id",
        [maria, data, valorParcela],
      );
      await p.consultar(
        "INSERT INTO parcelas (venda_id, numero, valor, data_vencimento, status) VALUES ($1, 1, $2, $3, 'pendente')",
        [id, valorParcela, vencimento],
      );
      vendas.push(Number(id));
    }

    await (await botao(driver, 'Painel', { dentro: 'aside' })).click();
    await abrirClientes(driver);
    await esperarCelula(driver, 'Maria Aparecida', 4, 'R$ 140,00R$ 80,00 vencido');
    await esperarTexto(driver, '2 cadastrado(s) · R$ 140,00 a receber');
    await captura(p, 'pagina-clientes');

    const linhaMaria = await driver.findElement({ xpath: "//main//tr[.//div[text()='Maria Aparecida']]" });
    await (await linhaMaria.findElement({ xpath: ".//button[normalize-space()='Receber']" })).click();
    await esperarTexto(driver, 'Receber de Maria Aparecida', { dentro: '[role=dialog]' });
    await esperarTexto(driver, 'Como será abatido (mais antigas primeiro)');
    const quantia = await campo(driver, 'Valor recebido', { dentro: '[role=dialog]' });
    await digitar(quantia, '100');
    await esperarTexto(driver, 'Saldo após o pagamento: R$ 40,00');
    const previa = await driver.executeScript<string[]>(
      "return [...document.querySelectorAll('[role=dialog] li')].map((li) => li.textContent.replace(/\\s+/g, ' '))",
    );
    expect(previa).toEqual([
      `Venda nº ${vendas[0]} · 1/1Vence 05/02/2024 · falta R$ 80,00− R$ 80,00`,
      `Venda nº ${vendas[1]} · 1/1Vence 05/03/2024 · falta R$ 60,00− R$ 20,00parcial`,
    ]);
    await captura(p, 'dialogo-receber-cliente');
    await (await botao(driver, 'Confirmar recebimento')).click();

    await esperarTexto(driver, 'Recebimento de R$ 100,00 registrado');
    await esperarTexto(driver, 'Deseja entregar um comprovante ao cliente?');
    const [recebimento] = await p.consultar('SELECT id, cliente_id, data, valor, meio FROM recebimentos');
    expect(recebimento).toMatchObject({ cliente_id: maria, data: '2024-03-01', valor: 100, meio: 'Dinheiro' });
    expect(
      await p.consultar('SELECT p.venda_id, rp.valor FROM recebimento_parcelas rp JOIN parcelas p ON p.id = rp.parcela_id ORDER BY rp.id'),
    ).toEqual([
      { venda_id: vendas[0], valor: 80 },
      { venda_id: vendas[1], valor: 20 },
    ]);
    await captura(p, 'dialogo-comprovante');

    await (await botao(driver, 'Imprimir comprovante')).click();
    let abertos: Record<string, unknown>[] = [];
    await driver.wait(async () => {
      abertos = (await p.operacoesShell()).filter((op) => op.op === 'abrir_arquivo');
      return abertos.length === 1;
    }, 20000);
    const arquivo = String(abertos[0].caminho);
    expect(arquivo).toBe(
      join(p.documentos, 'Quintabel', 'Comprovantes', `Comprovante_${String(recebimento.id).padStart(6, '0')}_Maria_Aparecida.pdf`),
    );
    expect((await readFile(arquivo)).subarray(0, 5).toString()).toBe('%PDF-');

    await (await botao(driver, 'Concluir')).click();
    await esperarSumir(driver, 'Deseja entregar um comprovante ao cliente?');
    await esperarCelula(driver, 'Maria Aparecida', 4, 'R$ 40,00');

    await (await botao(driver, 'Painel', { dentro: 'aside' })).click();
    await abrirClientes(driver);
    await esperarCelula(driver, 'Maria Aparecida', 4, 'R$ 40,00');
    await esperarTexto(driver, '2 cadastrado(s) · R$ 40,00 a receber');
    expect((await p.log()).filter((linha) => /ERRO/.test(linha))).toEqual([]);
  });
});
