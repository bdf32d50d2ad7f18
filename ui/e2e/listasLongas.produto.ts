// Long lists draw only the rows in view, read from the database a page at a time: scrolled to
// any place they show the rows that belong there, in the order of the whole list, with their
// header, hover and actions.

import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { hoje } from '../data/formatos';
import { abrirProduto, type Produto } from './produto';
import { esperarTexto } from './tela';

const GERADOR = resolve(import.meta.dirname, '../../build/quintabel-gerar-dados');

let produto: Produto | undefined;
let pasta: string | undefined;
afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
  if (pasta) await rm(pasta, { recursive: true, force: true });
});

/** The data folder of a shop with 200 clients and 2,000 sales. */
async function comLoja(): Promise<Produto> {
  pasta = await mkdtemp(join(tmpdir(), 'quintabel-lista-longa-'));
  execFileSync(GERADOR, [pasta, '--semente', '3', '--escala', '0.02', '--hoje', hoje()]);
  produto = await abrirProduto({ dados: pasta });
  await esperarTexto(produto.driver, 'A receber');
  return produto;
}

/** The first cell of each drawn row (the filler rows left out), and how many rows are drawn. */
async function primeirasCelulas(driver: WebDriver): Promise<string[]> {
  return driver.executeScript<string[]>(
    `return [...document.querySelectorAll('main tbody tr:not([data-espaco])')].map((tr) => tr.cells[0].innerText.trim().split('\\n')[0]);`,
  );
}

async function rolarPara(driver: WebDriver, fracao: number): Promise<void> {
  await driver.executeScript(
    'const m = document.getElementById("conteudo"); m.scrollTop = (m.scrollHeight - m.clientHeight) * arguments[0];',
    fracao,
  );
  // A scroll is drawn on the next frames, and the rows it brings are read from the database.
  await driver.executeAsyncScript('const fim = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => fim()));');
  await driver.wait(async () => (await driver.findElements(By.css('main tbody[data-carregando]'))).length === 0, 10000);
  await driver.executeAsyncScript('const fim = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => fim()));');
}

async function abrir(driver: WebDriver, pagina: string): Promise<void> {
  await driver.findElement(By.xpath(`//aside//button[normalize-space()='${pagina}']`)).click();
  await driver.wait(async () => (await driver.findElements(By.css('main tbody tr:not([data-espaco])'))).length > 0, 30000);
}

const CASOS = [
  {
    pagina: 'Vendas',
    cabecalho: ['Nº', 'Data', 'Cliente', 'Pagamento', 'Total', 'Recebido', 'Situação', 'Ações'],
    ordem: 'SELECT CAST(id AS TEXT) AS chave FROM vendas ORDER BY data_venda DESC, id DESC',
    acao: 'Editar',
    voltar: true,
    depois: async (driver: WebDriver, chave: string) => {
      await esperarTexto(driver, `Editar venda nº ${chave}`);
    },
  },
  {
    pagina: 'Clientes',
    cabecalho: ['Nome', 'Contato', 'Endereço', 'Vendas', 'Em aberto', 'Ações'],
    ordem: 'SELECT nome AS chave FROM clientes ORDER BY nome COLLATE NOCASE, id',
    acao: 'Editar',
    voltar: false,
    depois: async (driver: WebDriver, chave: string) => {
      const dialogo = await driver.wait(async () => (await driver.findElements(By.css('[role="dialog"]')))[0], 10000);
      expect(await dialogo.findElement(By.css('input')).getAttribute('value')).toBe(chave);
    },
  },
];

describe('long lists in the product', () => {
  it.each(CASOS)('$pagina: the rows in view, in order, with header, hover and row action', async (caso) => {
    const p = await comLoja();
    const { driver } = p;
    const todas = (await p.consultar(caso.ordem)).map((l) => String(l.chave));
    expect(todas.length).toBeGreaterThan(150);
    await abrir(driver, caso.pagina);

    const cabecalho = await driver.executeScript<string[]>(
      `return [...document.querySelectorAll('main thead th')].map((th) => th.textContent.trim()).filter(Boolean);`,
    );
    expect(cabecalho).toEqual(caso.cabecalho);

    for (const fracao of [0, 0.37, 1]) {
      await rolarPara(driver, fracao);
      const desenhadas = await primeirasCelulas(driver);
      // Only a window of the list is drawn, and it is a run of the whole list in its order.
      expect(desenhadas.length).toBeLessThan(todas.length);
      // Names may repeat: the window is wherever the whole run matches.
      const inicio = todas.findIndex((_, i) => desenhadas.every((celula, k) => todas[i + k] === celula));
      expect(inicio, `fração ${fracao}: ${desenhadas.slice(0, 3).join(', ')}…`).toBeGreaterThanOrEqual(0);
      if (fracao === 0) expect(inicio).toBe(0);
      if (fracao === 1) expect(inicio + desenhadas.length).toBe(todas.length);
      // The rows drawn are the ones in the visible part of the page.
      const naVista = await driver.executeScript<boolean>(
        `const m = document.getElementById('conteudo').getBoundingClientRect();
         const meio = document.elementFromPoint(m.left + m.width / 2, m.top + m.height / 2)?.closest('tbody tr');
         return !!meio && !meio.hasAttribute('data-espaco');`,
      );
      expect(naVista, `fração ${fracao}`).toBe(true);
    }

    // A row drawn again after the scrolling answers to the pointer and its action works. The
    // long sales list goes back to its top for it: WebKitWebDriver refuses pointer moves in a
    // scroller scrolled by some 100,000 pixels.
    if (caso.voltar) await rolarPara(driver, 0);
    const linhas = await driver.findElements(By.css('main tbody tr:not([data-espaco])'));
    const desenhadas = await primeirasCelulas(driver);
    const linha = caso.voltar ? linhas[0] : linhas[linhas.length - 1];
    const alvo = caso.voltar ? todas[0] : todas[todas.length - 1];
    expect(caso.voltar ? desenhadas[0] : desenhadas.at(-1)).toBe(alvo);
    // The fillers are sized from the mean height of the rows drawn, so bringing a row into
    // view can move it as the window redraws; a second pass finds it where it settled.
    for (let vez = 0; vez < 2; vez++) {
      await driver.executeScript(
        'arguments[0].scrollIntoView({ block: "center" }); return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));',
        linha,
      );
    }
    const acoes = linha.findElement(By.css(`[title="${caso.acao}"]`));
    await driver.actions().move({ origin: acoes }).perform();
    await driver.wait(async () => Number(await driver.executeScript(
      'return getComputedStyle(arguments[0].closest("div") ?? arguments[0]).opacity;',
      acoes,
    )) === 1, 5000, 'as ações da linha não se destacaram sob o ponteiro');
    await acoes.click();
    await caso.depois(driver, alvo);
  });
});
