// The two reports in the product's engine, on a shop's February and March with the
// program's clock on 2025-03-14.

import { existsSync, readFileSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import { By, type WebDriver, type WebElement } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { salvarEmpresa } from '../data/banco';
import { semearCarteira } from '../testes/carteira';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { dadosPreparados } from './dadosPreparados';
import { abrirProduto, esperarNoLog, type Produto } from './produto';
import { botao, campo, esperarTexto } from './tela';

let produto: Produto | undefined;
let dados: string | undefined;

afterEach(async () => {
  await produto?.fechar();
  if (dados) await rm(dados, { recursive: true, force: true });
  produto = dados = undefined;
});

/** The program on the prepared shop, opened on the report chosen in the sidebar. */
async function abrirRelatorio(item: 'Faturamento' | 'Parcelas'): Promise<Produto> {
  dados = await dadosPreparados(async () => {
    await salvarEmpresa({ ...EMPRESA_VAZIA, nome: 'Oficina Teste' });
    await semearCarteira();
  });
  produto = await abrirProduto({ dados, relogio: '2025-03-14 10:00:00' });
  await esperarTexto(produto.driver, 'Oficina Teste', { dentro: 'aside' });
  await (await botao(produto.driver, item, { dentro: 'aside' })).click();
  await esperarTexto(produto.driver, item, { dentro: 'header' });
  return produto;
}

const LINHAS = `return [...document.querySelectorAll('table tbody tr')].map((tr) =>
  [...tr.cells].map((td) => td.textContent.replace(/\\s+/g, ' ').trim()));`;

/** Waits until the table shows these rows (each cut to the columns given). */
async function esperarLinhas(driver: WebDriver, esperadas: string[][], colunas?: number[]): Promise<void> {
  let vistas: string[][] = [];
  const recorte = (linha: string[]) => (colunas ? colunas.map((c) => linha[c]) : linha);
  await driver
    .wait(async () => {
      vistas = (await driver.executeScript<string[][]>(LINHAS)).map(recorte);
      return JSON.stringify(vistas) === JSON.stringify(esperadas);
    }, 20000)
    .catch(() => expect(vistas).toEqual(esperadas));
}

async function escolher(driver: WebDriver, rotulo: string, opcao: string): Promise<void> {
  const lista = await campo(driver, rotulo);
  await (await lista.findElement(By.xpath(`./option[normalize-space(.)="${opcao}"]`))).click();
}

describe('revenue report in the product', () => {
  it('a receipt of March for a sale of February counts in March only; a failed read keeps the list', async () => {
    const p = await abrirRelatorio('Faturamento');
    const { driver } = p;
    await esperarLinhas(driver, [
      ['12/03/2025', 'Casa Verde', 'Venda nº 17 · parcela 4 · Pix', '+ R$ 120,00'],
      ['10/03/2025', 'Bruno', 'Venda nº 7 · parcela 1 · Dinheiro', '+ R$ 100,00'],
      ['09/03/2025', 'Casa Verde', 'Venda nº 17 · parcela 3 (parcial)', '+ R$ 50,00'],
      ['08/03/2025', 'Gráfica "Rápida"', 'Despesa nº 2 · Cartões; cores', '\u2212 R$ 80,50'],
      ['07/03/2025', 'Casa Verde', 'Venda nº 17 · parcela 1 (parcial) · Dinheiro', '+ R$ 50,00'],
      ['06/03/2025', 'Ana "Aninha" Souza', 'Pagamento de 2 parcelas · Pix', '+ R$ 200,00'],
      ['05/03/2025', 'Ana "Aninha" Souza', 'Venda nº 12 · parcela 2, 3 · Pix', '+ R$ 200,00'],
    ]);
    await esperarTexto(driver, 'R$ 639,50');

    const fevereiro = [['15/02/2025', 'Papelaria Central', 'Despesa nº 1', '\u2212 R$ 35,00']];
    await escolher(driver, 'Período', 'Mês anterior');
    await esperarLinhas(driver, fevereiro);
    await esperarTexto(driver, '-R$ 35,00');

    // The query fails once its table is gone: the window's catcher reports it, the list stays.
    await p.consultar('ALTER TABLE despesas RENAME TO despesas_fora');
    await escolher(driver, 'Período', 'Este ano');
    await esperarTexto(driver, /^Erro: .*despesas/);
    await esperarNoLog(p, /^ERRO não tratado: .*despesas/);
    await esperarLinhas(driver, fevereiro);
    await p.consultar('ALTER TABLE despesas_fora RENAME TO despesas');
  });
});

describe('receivables report in the product', () => {
  it('filters by situation, receives an installment from its row and exports what is shown', async () => {
    const p = await abrirRelatorio('Parcelas');
    const { driver } = p;
    const venda = [2];
    await esperarLinhas(
      driver,
      [['nº 17 · 1/4'], ['nº 21 · 1/1'], ['nº 17 · 2/4'], ['nº 15 · 2/2'], ['nº 7 · 2/3'], ['nº 17 · 3/4'], ['nº 7 · 3/3'], ['nº 30 · 1/1']],
      venda,
    );
    for (const [filtro, esperadas] of [
      ['Vencidas', ['nº 17 · 1/4', 'nº 21 · 1/1']],
      // Due today is not yet overdue; partly paid is not "A vencer".
      ['A vencer', ['nº 17 · 2/4', 'nº 15 · 2/2', 'nº 7 · 2/3', 'nº 7 · 3/3', 'nº 30 · 1/1']],
      ['Com pagamento parcial', ['nº 17 · 1/4', 'nº 17 · 3/4']],
    ] as const) {
      await escolher(driver, 'Situação', filtro);
      await esperarLinhas(driver, esperadas.map((v) => [v]), venda);
    }

    const receber = await driver.executeScript<WebElement>(
      `const link = [...document.querySelectorAll('tbody button')].find((b) => b.textContent.trim() === 'nº 17 · 3/4');
       return [...link.closest('tr').querySelectorAll('button')].find((b) => b.textContent.trim() === 'Receber');`,
    );
    await receber.click();
    await esperarTexto(driver, 'Receber parcela 3/4', { dentro: '[role=dialog]' });
    await (await botao(driver, 'Confirmar recebimento', { dentro: '[role=dialog]' })).click();
    await esperarTexto(driver, 'Recebimento de R$ 70,00 registrado');
    await (await botao(driver, 'Concluir')).click();
    await esperarLinhas(driver, [['nº 17 · 1/4']], venda);

    await escolher(driver, 'Situação', 'Todas');
    await esperarTexto(driver, 'nº 17 · 3/4');
    const linhas = await driver.executeScript<string[][]>(LINHAS);
    expect(linhas.find((l) => l[2] === 'nº 17 · 3/4')).toEqual([
      '14/04/2025',
      'Casa Verde',
      'nº 17 · 3/4',
      'R$ 120,00',
      'R$ 120,00',
      '—',
      'Pago',
      '',
    ]);
    expect(await p.consultar("SELECT status, data_pagamento FROM parcelas WHERE venda_id = 17 AND numero = 3")).toEqual([
      { status: 'pago', data_pagamento: '2025-03-14' },
    ]);

    const destino = join(p.documentos, 'parcelas_2025-03-14.csv');
    await p.responderDialogo(destino);
    await (await botao(driver, 'Exportar planilha')).click();
    await driver.wait(async () => existsSync(destino), 20000, 'a planilha não foi gravada');
    const linhasCsv = readFileSync(destino, 'utf8').split('\r\n');
    expect(linhasCsv).toHaveLength(1 + linhas.length);
    expect(linhasCsv[0]).toBe('\ufeff"Vencimento";"Cliente";"Venda";"Parcela";"Valor";"Pago";"Falta";"Situação";"Quitada em"');
    expect(linhasCsv).toContain('"14/04/2025";"Casa Verde";17,00;"3/4";120,00;120,00;0,00;"Paga";"14/03/2025"');
  });
});
