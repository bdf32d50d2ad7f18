// The payment booklet in the product's engine: opened from the page of a sale in installments,
// printed and sent by WhatsApp, its QR codes read back from the file the program wrote; and
// offered right after a new sale in installments is saved. The shop is the prepared February
// and March with a Pix key, the program's clock on 2025-03-14.

import { existsSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { join } from 'node:path';
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { executar, salvarEmpresa } from '../data/banco';
import { codigoPix, type ConfigPix } from '../pix/pix';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { semearCarteira } from '../testes/carteira';
import { lerCodigoPix, lerQrDoArquivo } from '../testes/qr';
import { dadosPreparados } from './dadosPreparados';
import { abrirProduto, type Produto } from './produto';
import { botao, campo, digitar, esperarSumir, esperarTexto } from './tela';

let produto: Produto | undefined;
let dados: string | undefined;

afterEach(async () => {
  await produto?.fechar();
  if (dados) await rm(dados, { recursive: true, force: true });
  produto = dados = undefined;
});

const PIX: ConfigPix = { tipo: 'email', chave: 'caixa@oficina.com.br', nome: 'Oficina Teste', cidade: 'Sao Paulo' };
/** Where each screenshot of the flow is kept, for a person to look at. */
const CAPTURAS = process.env.QUINTABEL_CAPTURAS;
const DIALOGO = '[role=dialog]';

async function abrir(): Promise<Produto> {
  dados = await dadosPreparados(async () => {
    await salvarEmpresa({ ...EMPRESA_VAZIA, nome: 'Oficina Teste', cidade: 'São Paulo', telefone: '(11) 3456-7890' });
    await semearCarteira();
    await executar("UPDATE clientes SET whatsapp = '(11) 98765-4321' WHERE nome = 'Casa Verde'");
    for (const [chave, valor] of [['pix_tipo', PIX.tipo], ['pix_chave', PIX.chave], ['pix_nome', PIX.nome], ['pix_cidade', PIX.cidade]]) {
      await executar('INSERT INTO configuracoes (chave, valor) VALUES ($1, $2)', [chave, valor]);
    }
  });
  produto = await abrirProduto({ dados, relogio: '2025-03-14 10:00:00' });
  await esperarTexto(produto.driver, 'Oficina Teste', { dentro: 'aside' });
  return produto;
}

async function clicar(driver: WebDriver, nome: string, dentro?: string): Promise<void> {
  await (await botao(driver, nome, { dentro })).click();
}

async function capturar(p: Produto, nome: string): Promise<void> {
  if (CAPTURAS) await p.captura(join(CAPTURAS, `carne-${nome}.png`));
}

/** Waits until the shell double has recorded `quantas` more operations than `antes`, and returns those. */
async function novasOperacoes(p: Produto, antes: number, quantas: number): Promise<Array<Record<string, unknown>>> {
  let operacoes: Array<Record<string, unknown>> = [];
  await p.driver.wait(async () => (operacoes = await p.operacoesShell()).length >= antes + quantas, 20000, 'faltam operações de shell');
  return operacoes.slice(antes);
}

async function abrirVenda(driver: WebDriver, id: number): Promise<void> {
  await clicar(driver, 'Vendas', 'aside');
  const linha = By.xpath(`//tbody/tr[td[1][normalize-space()='${id}']]/td[2]`);
  await driver.wait(async () => (await driver.findElements(linha)).length === 1, 20000, `a venda ${id} não apareceu`);
  await driver.findElement(linha).click();
  await esperarTexto(driver, `Venda nº ${id}`, { dentro: 'header' });
}

describe('payment booklet', () => {
  it('from the sale page: printed with a QR code per open installment, then sent by WhatsApp', async () => {
    const p = await abrir();
    const { driver } = p;
    await abrirVenda(driver, 17);
    await capturar(p, 'pagina-venda');

    await clicar(driver, 'Carnê', 'header');
    await esperarTexto(driver, 'Venda nº 17: 3 parcelas em aberto, R$ 260,00', { dentro: DIALOGO });
    await capturar(p, 'dialogo');
    const arquivo = join(p.documentos, 'Quintabel', 'Carnes', 'Carne_000017_Casa_Verde.pdf');
    let antes = (await p.operacoesShell()).length;
    await clicar(driver, 'Imprimir carnê', DIALOGO);
    expect(await novasOperacoes(p, antes, 1)).toEqual([{ op: 'abrir_arquivo', caminho: arquivo }]);

    const paginas = lerQrDoArquivo(arquivo, CAPTURAS ? join(CAPTURAS, 'carne-pagina-1.png') : undefined);
    expect(paginas).toHaveLength(1);
    const esperados = [
      [1, 70],
      [2, 120],
      [3, 70],
    ].map(([numero, valor]) => ({ valor, identificador: `V000017P0${numero}` }));
    expect(paginas[0].map(lerCodigoPix).sort((a, b) => a.identificador.localeCompare(b.identificador))).toEqual(esperados);
    expect([...paginas[0]].sort()).toEqual(esperados.map((e) => codigoPix(PIX, e.valor, e.identificador)).sort());

    antes = (await p.operacoesShell()).length;
    await clicar(driver, 'WhatsApp', DIALOGO);
    const [mostrar, conversa] = await novasOperacoes(p, antes, 2);
    expect(mostrar).toEqual({ op: 'mostrar_na_pasta', caminhos: [arquivo] });
    const endereco = new URL(String(conversa.endereco));
    expect(`${endereco.origin}${endereco.pathname}`).toBe('https://wa.me/5511987654321');
    expect(endereco.searchParams.get('text')).toBe(
      'Olá Casa! Segue o carnê da venda nº 17: 3 parcelas em aberto, R$\u00a0260,00 no total. Obrigado pela preferência!\n— Oficina Teste',
    );
    await clicar(driver, 'Concluir', DIALOGO);
    await esperarSumir(driver, 'Deseja entregar o carnê ao cliente?');
    expect(existsSync(arquivo)).toBe(true);
  });

  it('a new sale in installments is followed by the booklet offer, whose WhatsApp sends it', async () => {
    const p = await abrir();
    const { driver } = p;
    await clicar(driver, 'Vendas', 'aside');
    await clicar(driver, 'Nova venda');
    await esperarTexto(driver, 'Nova venda', { dentro: 'header' });
    const cliente = await campo(driver, 'Cliente *');
    const opcao = By.xpath(".//option[normalize-space()='Casa Verde']");
    await driver.wait(async () => (await cliente.findElements(opcao)).length > 0, 20000, 'a lista não ofereceu Casa Verde');
    await cliente.findElement(opcao).click();
    await digitar(await campo(driver, 'Descrição do novo item'), 'Bolo de casamento');
    await digitar(await campo(driver, 'Valor unitário do novo item'), '600', Key.ENTER);
    await esperarTexto(driver, 'R$ 600,00', { dentro: 'table' });
    await clicar(driver, 'Parcelado');
    await esperarTexto(driver, 'Parcela 2/2');
    await clicar(driver, 'Salvar venda');

    await esperarTexto(driver, 'Deseja entregar o carnê ao cliente?', { dentro: DIALOGO });
    const [{ id }] = await p.consultar('SELECT MAX(id) AS id FROM vendas');
    await esperarTexto(driver, `Venda nº ${String(id)}: 2 parcelas em aberto, R$ 600,00`, { dentro: DIALOGO });
    await capturar(p, 'oferta');
    const antes = (await p.operacoesShell()).length;
    await clicar(driver, 'WhatsApp', DIALOGO);
    const [mostrar, conversa] = await novasOperacoes(p, antes, 2);
    const arquivo = join(p.documentos, 'Quintabel', 'Carnes', `Carne_${String(id).padStart(6, '0')}_Casa_Verde.pdf`);
    expect(mostrar).toEqual({ op: 'mostrar_na_pasta', caminhos: [arquivo] });
    expect(new URL(String(conversa.endereco)).searchParams.get('text')).toMatch(
      new RegExp(`^Olá Casa! Segue o carnê da venda nº ${String(id)}: 2 parcelas em aberto`),
    );
    expect(lerQrDoArquivo(arquivo)[0].map(lerCodigoPix).map((l) => l.identificador).sort()).toEqual([
      `V${String(id).padStart(6, '0')}P01`,
      `V${String(id).padStart(6, '0')}P02`,
    ]);
  });
});
