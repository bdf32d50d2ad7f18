// Receiving an installment in the product's engine, typed as a person types:
// a click into the proposed amount and the keys that follow replace it, text
// that is no amount is refused where it was typed and by the confirmation, and
// the dialog cannot be left while the receipt is being recorded.

import { join } from 'node:path';
import { Key, type WebDriver } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { AVISO_VALOR_INVALIDO } from '../data/formatos';
import { abrirProduto, passarPrimeiroUso, soNoPrograma, type Produto } from './produto';
import { botao, campo, esperarSumir, esperarTexto, valor } from './tela';

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

/** Where the screenshot of a refused amount is kept, for a person to look at. */
const CAPTURAS = process.env.QUINTABEL_CAPTURAS;
const DIALOGO = '[role=dialog]';

/** The program on the page of sale nº 1: one installment of 300,00 due 01/04/2024, nothing paid. */
async function abrirNaVenda(): Promise<Produto> {
  const p = (produto = await abrirProduto({ relogio: '2024-03-15 10:00:00' }));
  await passarPrimeiroUso(p);
  const [{ id }] = await p.consultar("INSERT INTO clientes (nome) VALUES ('Ana Souza') RETURNING id");
  await p.consultar(
    "INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento, meio_pagamento) VALUES (1, $1, '2024-03-01', 300, 'parcelado', 'Pix')",
    [id],
  );
  await p.consultar("INSERT INTO itens_venda (venda_id, quantidade, descricao, valor_unitario, subtotal) VALUES (1, 1, 'Serviço', 300, 300)");
  await p.consultar("INSERT INTO parcelas (venda_id, numero, valor, data_vencimento, status) VALUES (1, 1, 300, '2024-04-01', 'pendente')");
  await (await botao(p.driver, 'Vendas', { dentro: 'aside' })).click();
  await (await esperarTexto(p.driver, 'Ana Souza', { dentro: 'table' })).click();
  await esperarTexto(p.driver, 'Venda nº 1');
  return p;
}

async function receber(driver: WebDriver): Promise<void> {
  await (await botao(driver, 'Receber')).click();
  await esperarTexto(driver, 'Receber parcela 1/1', { dentro: DIALOGO });
}

/** A click in the middle of the field, then keys, as a person does. */
async function clicarEDigitar(driver: WebDriver, rotulo: RegExp, teclas: string): Promise<void> {
  const entrada = await campo(driver, rotulo, { dentro: DIALOGO });
  await driver.actions().move({ origin: entrada }).click().perform();
  await driver.actions().sendKeys(teclas).perform();
}

const recebimentos = (p: Produto) => p.consultar('SELECT valor FROM recebimentos');

describe('receiving dialogs in the product engine', () => {
  it.each([
    { dialogo: 'Receber parcela 1/1', abre: 'Receber', rotulo: /^Valor recebido/ },
    { dialogo: 'Parcela 1', abre: 'Alterar valor ou vencimento', rotulo: /^Valor$/ },
  ])('"$dialogo": a click into the proposed amount, then 100, gives 100', async ({ dialogo, abre, rotulo }) => {
    const { driver } = await abrirNaVenda();
    await (await botao(driver, abre)).click();
    await esperarTexto(driver, dialogo, { dentro: DIALOGO });
    const entrada = await campo(driver, rotulo, { dentro: DIALOGO });
    expect(await valor(entrada)).toBe('300,00');

    await clicarEDigitar(driver, rotulo, '100');
    expect(await valor(entrada)).toBe('100');
  });

  it('"300,00100" is refused where it was typed and by the confirmation; 300 typed over it is recorded', async () => {
    const p = await abrirNaVenda();
    const { driver } = p;
    await receber(driver);
    await clicarEDigitar(driver, /^Valor recebido/, '300,00100');
    const entrada = await campo(driver, /^Valor recebido/, { dentro: DIALOGO });
    expect(await valor(entrada)).toBe('300,00100');
    expect(await entrada.getAttribute('aria-invalid')).toBe('true');
    await esperarTexto(driver, AVISO_VALOR_INVALIDO, { dentro: DIALOGO });

    await (await botao(driver, 'Confirmar recebimento', { dentro: DIALOGO })).click();
    await esperarTexto(driver, AVISO_VALOR_INVALIDO, { dentro: '[role=alert]' });
    if (CAPTURAS) await p.captura(join(CAPTURAS, 'recebimento-valor-invalido.png'));
    await driver.actions().sendKeys(Key.ENTER).perform();
    expect(await valor(entrada)).toBe('300,00100');
    expect(await recebimentos(p)).toEqual([]);

    await clicarEDigitar(driver, /^Valor recebido/, '300');
    expect(await entrada.getAttribute('aria-invalid')).toBe('false');
    await esperarSumir(driver, AVISO_VALOR_INVALIDO, { dentro: DIALOGO });
    await (await botao(driver, 'Confirmar recebimento', { dentro: DIALOGO })).click();
    await esperarTexto(driver, 'Recebimento de R$ 300,00 registrado', { dentro: DIALOGO });
    expect(await recebimentos(p)).toEqual([{ valor: 300 }]);
  });

  // The write is held in the desktop program's window.webkit channel.
  soNoPrograma('while the receipt is recorded Esc, "Cancelar" and the close button leave it open; then the voucher is offered', async () => {
    const p = await abrirNaVenda();
    const { driver } = p;
    await receber(driver);
    // The receipt's write is held in the page until the test lets it through, as a slow disk would.
    await driver.executeScript(`
      const canal = window.webkit.messageHandlers.quintabel;
      const enviar = canal.postMessage.bind(canal);
      window.__retidos = [];
      canal.postMessage = (pedido) => String(pedido).includes('INSERT INTO recebimentos')
        ? new Promise((seguir) => window.__retidos.push(() => seguir(enviar(pedido))))
        : enviar(pedido);`);
    await (await botao(driver, 'Confirmar recebimento', { dentro: DIALOGO })).click();
    await driver.wait(async () => (await driver.executeScript<number>('return window.__retidos.length')) > 0, 20000, 'o recebimento não foi pedido');

    await driver.actions().sendKeys(Key.ESCAPE).perform();
    for (const nome of ['Cancelar', 'Fechar']) {
      const alvo = await botao(driver, nome, { dentro: DIALOGO });
      expect(await alvo.isEnabled()).toBe(false);
      await driver.actions().move({ origin: alvo }).click().perform();
    }
    await esperarTexto(driver, 'Receber parcela 1/1', { dentro: DIALOGO });

    await driver.executeScript('window.__retidos.splice(0).forEach((seguir) => seguir());');
    await esperarTexto(driver, 'Recebimento de R$ 300,00 registrado', { dentro: DIALOGO });
    expect(await recebimentos(p)).toEqual([{ valor: 300 }]);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await esperarSumir(driver, 'Deseja entregar um comprovante ao cliente?');
    // The caller learns of the receipt and shows the installment settled.
    await esperarTexto(driver, /quitada 15\/03\/2024/);
    expect(await p.consultar('SELECT status FROM parcelas_saldo')).toEqual([{ status: 'pago' }]);
  });
});
