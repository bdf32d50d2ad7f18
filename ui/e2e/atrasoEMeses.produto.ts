// What is overdue, by how long, on the receivables report, and twelve months of money in and
// out on the dashboard, in the product's engine with the program's clock on 2025-03-14.

import { rm } from 'node:fs/promises';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { consulta, executar, salvarEmpresa } from '../data/banco';
import { gravarParcelas, registrarRecebimento } from '../sales/recebimentos';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { dadosPreparados } from './dadosPreparados';
import { abrirProduto, type Produto } from './produto';
import { botao, campo, esperarTexto } from './tela';

const RELOGIO = '2025-03-14 10:00:00';

// client, due date, value, paid: one installment in each band, one partly paid, one paid off.
const PARCELAS: [string, string, number, number][] = [
  ['Ana', '2025-03-14', 100, 0],
  ['Bruno', '2025-03-13', 200, 0],
  ['Carla', '2025-02-11', 300, 50],
  ['Davi', '2024-12-14', 400, 0],
  ['Eva', '2024-12-13', 500, 0],
  ['Fábio', '2025-01-01', 600, 600],
];

// Cash sales received and expenses on and around the edges of the twelve months to March 2025.
const RECEBIMENTOS: [string, number][] = [
  ['2024-03-31', 1000],
  ['2024-04-01', 80],
  ['2024-11-20', 200.5],
  ['2025-02-03', 50],
];
const DESPESAS: [string, number][] = [
  ['2024-03-31', 1000],
  ['2024-06-10', 120],
  ['2025-02-27', 35],
  ['2025-03-08', 80.5],
];

async function inserir(sql: string, valores: (string | number)[]): Promise<number> {
  return Number((await executar(sql, valores)).lastInsertId);
}

/** A sale of one installment, with `pago` of it received on the due date. */
async function venda(cliente: string, vencimento: string, valor: number, pago: number): Promise<void> {
  const clienteId = await inserir('INSERT INTO clientes (nome) VALUES ($1)', [cliente]);
  const vendaId = await inserir("INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, $2, $3, 'parcelado')", [
    clienteId,
    '2024-03-01',
    valor,
  ]);
  await gravarParcelas(vendaId, [{ numero: 1, valor, data_vencimento: vencimento, data_pagamento: null, status: 'pendente' }], { clienteId, meio: '' });
  if (pago > 0) await receber(clienteId, vendaId, vencimento, pago);
}

async function receber(clienteId: number, vendaId: number, data: string, valor: number): Promise<void> {
  const [{ id }] = await consulta<{ id: number }>('SELECT id FROM parcelas WHERE venda_id = $1', [vendaId]);
  await registrarRecebimento({ clienteId, data, meio: 'Pix', alocacoes: [{ parcelaId: id, valor }] });
}

let dados: string;

beforeAll(async () => {
  dados = await dadosPreparados(async () => {
    await salvarEmpresa({ ...EMPRESA_VAZIA, nome: 'Oficina Teste' });
    for (const [cliente, vencimento, valor, pago] of PARCELAS) await venda(cliente, vencimento, valor, pago);
    for (const [data, valor] of RECEBIMENTOS) {
      const clienteId = await inserir('INSERT INTO clientes (nome) VALUES ($1)', [`Cliente de ${data}`]);
      const vendaId = await inserir("INSERT INTO vendas (cliente_id, data_venda, total, forma_pagamento) VALUES ($1, $2, $3, 'avista')", [
        clienteId,
        data,
        valor,
      ]);
      await gravarParcelas(vendaId, [{ numero: 1, valor, data_vencimento: data, data_pagamento: data, status: 'pago' }], { clienteId, meio: 'Pix' });
    }
    for (const [data, total] of DESPESAS) await executar("INSERT INTO despesas (fornecedor, data, total) VALUES ('Papelaria', $1, $2)", [data, total]);
  });
}, 120_000);

afterAll(async () => {
  await rm(dados, { recursive: true, force: true });
});

let produto: Produto | undefined;

async function abrir(): Promise<WebDriver> {
  await produto?.fechar();
  produto = await abrirProduto({ dados, relogio: RELOGIO });
  await esperarTexto(produto.driver, 'Oficina Teste', { dentro: 'aside' });
  return produto.driver;
}

afterAll(async () => {
  await produto?.fechar();
});

const CLIENTES_DA_TABELA = `return [...document.querySelectorAll('table tbody tr')].map((tr) => tr.cells[1].textContent.trim());`;

async function esperarClientes(driver: WebDriver, esperados: string[]): Promise<void> {
  let vistos: string[] = [];
  await driver
    .wait(async () => {
      vistos = await driver.executeScript<string[]>(CLIENTES_DA_TABELA);
      return JSON.stringify(vistos) === JSON.stringify(esperados);
    }, 20000)
    .catch(() => expect(vistos).toEqual(esperados));
}

/** Each band's button as a user reads it, and whether it is pressed. */
async function faixas(driver: WebDriver): Promise<[string, string | null][]> {
  return driver.executeScript<[string, string | null][]>(
    `return [...document.querySelectorAll('[role=group][aria-label="Falta receber por atraso"] button')]
       .map((b) => [b.textContent.replace(/\\s+/g, ' ').trim(), b.getAttribute('aria-pressed')]);`,
  );
}

describe('aging strip on the receivables report', () => {
  it('shows what is missing by days overdue over the rows the filters keep, and each band narrows the table', async () => {
    const driver = await abrir();
    await (await botao(driver, 'Parcelas', { dentro: 'aside' })).click();
    await esperarClientes(driver, ['Eva', 'Davi', 'Carla', 'Bruno', 'Ana']);
    expect(await faixas(driver)).toEqual([
      ['A vencer R$ 100,00 1 parcela(s)', 'false'],
      ['Vencidas há 1–30 dias R$ 200,00 1 parcela(s)', 'false'],
      ['31–60 dias R$ 250,00 1 parcela(s)', 'false'],
      ['61–90 dias R$ 400,00 1 parcela(s)', 'false'],
      ['Mais de 90 dias R$ 500,00 1 parcela(s)', 'false'],
    ]);

    for (const [faixa, clientes] of [
      [/^31–60 /, ['Carla']],
      [/^Mais de 90 dias /, ['Eva']],
      [/^A vencer /, ['Ana']],
    ] as const) {
      await (await botao(driver, faixa)).click();
      await esperarClientes(driver, [...clientes]);
      expect((await faixas(driver)).filter(([, pressionado]) => pressionado === 'true')).toHaveLength(1);
    }
    // The band pressed again lets the whole list back.
    await (await botao(driver, /^A vencer /)).click();
    await esperarClientes(driver, ['Eva', 'Davi', 'Carla', 'Bruno', 'Ana']);
    expect((await faixas(driver)).map(([, pressionado]) => pressionado)).toEqual(Array(5).fill('false'));

    // The strip follows the situation filter: with only the overdue ones, nothing is "A vencer".
    const situacao = await campo(driver, 'Situação');
    await (await situacao.findElement(By.xpath('./option[normalize-space(.)="Vencidas"]'))).click();
    await esperarClientes(driver, ['Eva', 'Davi', 'Carla', 'Bruno']);
    expect((await faixas(driver))[0][0]).toBe('A vencer R$ 0,00 0 parcela(s)');
    await (await botao(driver, /^61–90 /)).click();
    await esperarClientes(driver, ['Davi']);
  });
});

describe('twelve-month chart on the dashboard', () => {
  it('draws the twelve months to this one and tells each month’s amounts on hover and to screen readers', async () => {
    const driver = await abrir();
    await esperarTexto(driver, 'Últimos 12 meses');
    const grafico = await driver.findElement(By.css('figure[aria-labelledby="titulo-grafico-meses"]'));
    const rotulos = await driver.executeScript<string[]>(
      `return [...arguments[0].querySelectorAll('.grid-cols-12 > span')].map((s) => s.textContent.replace(/\\s+/g, ' ').trim());`,
      grafico,
    );
    expect(rotulos).toEqual([
      'Abril 2024',
      'Maio',
      'Junho',
      'Julho',
      'Agosto',
      'Setembro',
      'Outubro',
      'Novembro',
      'Dezembro',
      'Janeiro 2025',
      'Fevereiro',
      'Março',
    ]);
    const barras = await grafico.findElements(By.css('svg g[data-mes]'));
    expect(barras).toHaveLength(12);

    for (const [mes, linhas] of [
      ['2025-02', ['Fevereiro de 2025', 'Recebido: R$\u00a0100,00', 'Despesas: R$\u00a035,00']],
      ['2024-04', ['Abril de 2024', 'Recebido: R$\u00a080,00', 'Despesas: R$\u00a00,00']],
      ['2025-03', ['Março de 2025', 'Recebido: R$\u00a00,00', 'Despesas: R$\u00a080,50']],
    ] as const) {
      const coluna = await grafico.findElement(By.css(`svg g[data-mes="${mes}"] rect`));
      await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', coluna);
      await driver.actions().move({ origin: coluna }).perform();
      let dica: string[] = [];
      await driver
        .wait(async () => {
          dica = await driver.executeScript<string[]>(
            `const d = arguments[0].querySelector('[role=tooltip]'); return d ? [...d.children].map((l) => l.textContent) : [];`,
            grafico,
          );
          return JSON.stringify(dica) === JSON.stringify(linhas);
        }, 20000)
        .catch(() => expect(dica).toEqual(linhas));
    }

    const tabela = await driver.executeScript<string[][]>(
      `return [...arguments[0].querySelectorAll('table tbody tr')].map((tr) => [...tr.children].map((c) => c.textContent));`,
      grafico,
    );
    const real = (valor: string) => `R$\u00a0${valor}`;
    expect(tabela).toEqual(
      [
        ['Abril de 2024', '80,00', '0,00'],
        ['Maio de 2024', '0,00', '0,00'],
        ['Junho de 2024', '0,00', '120,00'],
        ['Julho de 2024', '0,00', '0,00'],
        ['Agosto de 2024', '0,00', '0,00'],
        ['Setembro de 2024', '0,00', '0,00'],
        ['Outubro de 2024', '0,00', '0,00'],
        ['Novembro de 2024', '200,50', '0,00'],
        ['Dezembro de 2024', '0,00', '0,00'],
        // Fábio's installment, paid on its due date, and Carla's part of hers.
        ['Janeiro de 2025', '600,00', '0,00'],
        ['Fevereiro de 2025', '100,00', '35,00'],
        ['Março de 2025', '0,00', '80,50'],
      ].map(([mes, recebido, despesas]) => [mes, real(recebido), real(despesas)]),
    );
  });
});
