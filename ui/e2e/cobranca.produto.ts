// Collecting money in the product's engine: the shop sets its Pix key, the receipt carries the
// code, the statement is opened from the clients page and sent from the client's sales list,
// and overdue rows send a WhatsApp reminder. The shop is the prepared February and March,
// the program's clock on 2025-03-14.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { executar, salvarEmpresa } from '../data/banco';
import { semearCarteira } from '../testes/carteira';
import { codigoPix, type ConfigPix } from '../pix/pix';
import { EMPRESA_VAZIA } from '../settings/empresaVazia';
import { dadosPreparados } from './dadosPreparados';
import { abrirProduto, type Produto } from './produto';
import { botao, campo, esperarTexto, preencher, valor } from './tela';

let produto: Produto | undefined;
let dados: string | undefined;

afterEach(async () => {
  await produto?.fechar();
  if (dados) await rm(dados, { recursive: true, force: true });
  produto = dados = undefined;
});

const CHAVE = 'caixa@oficina.com.br';
const PIX: ConfigPix = { tipo: 'email', chave: CHAVE, nome: 'Oficina Teste', cidade: 'Sao Paulo' };
/** Where each screenshot of the flow is kept, for a person to look at. */
const CAPTURAS = process.env.QUINTABEL_CAPTURAS;

async function abrir(comPix: boolean): Promise<Produto> {
  dados = await dadosPreparados(async () => {
    await salvarEmpresa({ ...EMPRESA_VAZIA, nome: 'Oficina Teste', cidade: 'São Paulo' });
    await semearCarteira();
    await executar("UPDATE clientes SET whatsapp = '(11) 98765-4321' WHERE nome = 'Casa Verde'");
    if (comPix) {
      for (const [chave, valor] of [['pix_tipo', PIX.tipo], ['pix_chave', PIX.chave], ['pix_nome', PIX.nome], ['pix_cidade', PIX.cidade]]) {
        await executar('INSERT INTO configuracoes (chave, valor) VALUES ($1, $2)', [chave, valor]);
      }
    }
  });
  produto = await abrirProduto({ dados, relogio: '2025-03-14 10:00:00' });
  await esperarTexto(produto.driver, 'Oficina Teste', { dentro: 'aside' });
  return produto;
}

async function ir(driver: WebDriver, item: string): Promise<void> {
  await (await botao(driver, item, { dentro: 'aside' })).click();
  await esperarTexto(driver, new RegExp(`^${item}`), { dentro: 'header' });
}

async function capturar(p: Produto, nome: string): Promise<void> {
  if (CAPTURAS) await p.captura(join(CAPTURAS, `i17-${nome}.png`));
}

/** Waits for the shell double to record one more operation than it had, and returns that one. */
async function proximaOperacao(p: Produto, antes: number): Promise<Record<string, unknown>> {
  let operacoes: Array<Record<string, unknown>> = [];
  await p.driver.wait(async () => (operacoes = await p.operacoesShell()).length > antes, 20000, 'nenhuma operação de shell');
  return operacoes[operacoes.length - 1];
}

function qrDoArquivo(caminho: string): string {
  const pasta = mkdtempSync(join(tmpdir(), 'qr-produto-'));
  try {
    execFileSync('pdftoppm', ['-r', '150', '-png', '-singlefile', '-f', '1', '-l', '1', caminho, join(pasta, 'p')]);
    return execFileSync('zbarimg', ['--raw', '-q', join(pasta, 'p.png')], { encoding: 'utf8' }).trim();
  } finally {
    rmSync(pasta, { recursive: true, force: true });
  }
}

function mensagemDe(endereco: unknown): { numero: string; texto: string } {
  const url = new URL(String(endereco));
  expect(url.origin).toBe('https://wa.me');
  return { numero: url.pathname.slice(1), texto: url.searchParams.get('text') ?? '' };
}

describe('Pix key and receipt', () => {
  it('an invalid key gets a notice and stores nothing; a good one is stored and the receipt opened carries its code', async () => {
    const p = await abrir(false);
    const { driver } = p;
    await ir(driver, 'Configurações');
    await (await campo(driver, 'Tipo de chave')).findElement(By.xpath('./option[normalize-space()="CPF/CNPJ"]')).click();
    expect(await (await campo(driver, 'Nome do recebedor')).getAttribute('value')).toBe('');
    await preencher(await campo(driver, 'Chave Pix'), '123.456.789-00');
    // Typing a key fills the receiver from the company, accents stripped as the code needs them.
    expect(await valor(await campo(driver, 'Nome do recebedor'))).toBe('Oficina Teste');
    expect(await valor(await campo(driver, 'Cidade do recebedor'))).toBe('Sao Paulo');
    await (await botao(driver, 'Salvar Pix')).click();
    await esperarTexto(driver, 'Chave Pix inválida: confira o CPF/CNPJ informado.', { dentro: 'form[aria-label=Pix]' });
    await capturar(p, 'pix-invalida');
    expect(await p.consultar("SELECT chave FROM configuracoes WHERE chave LIKE 'pix%'")).toEqual([]);

    await (await campo(driver, 'Tipo de chave')).findElement(By.xpath('./option[normalize-space()="E-mail"]')).click();
    await preencher(await campo(driver, 'Chave Pix'), CHAVE);
    await (await botao(driver, 'Salvar Pix')).click();
    await esperarTexto(driver, 'Dados do Pix salvos.');
    await capturar(p, 'configuracoes-pix');
    expect(await p.consultar("SELECT chave, valor FROM configuracoes WHERE chave LIKE 'pix%' ORDER BY chave")).toEqual([
      { chave: 'pix_chave', valor: CHAVE },
      { chave: 'pix_cidade', valor: 'Sao Paulo' },
      { chave: 'pix_nome', valor: 'Oficina Teste' },
      { chave: 'pix_tipo', valor: 'email' },
    ]);

    await ir(driver, 'Vendas');
    const venda17 = By.xpath("//tbody/tr[td[1][normalize-space()='17']]/td[2]");
    await driver.wait(async () => (await driver.findElements(venda17)).length === 1, 20000, 'a venda 17 não apareceu');
    await driver.findElement(venda17).click();
    await esperarTexto(driver, 'Venda nº 17', { dentro: 'header' });
    const antes = (await p.operacoesShell()).length;
    await (await botao(driver, 'Imprimir recibo')).click();
    const operacao = await proximaOperacao(p, antes);
    const arquivo = join(p.documentos, 'Quintabel', 'Recibos', 'Recibo_000017_Casa_Verde.pdf');
    expect(operacao).toEqual({ op: 'abrir_arquivo', caminho: arquivo });
    expect(qrDoArquivo(arquivo)).toBe(codigoPix(PIX, 260));
  });
});

describe('statement', () => {
  it('the statement opens from the clients page row and from the client sales list, saved under Extratos', async () => {
    const p = await abrir(true);
    const { driver } = p;
    const arquivo = join(p.documentos, 'Quintabel', 'Extratos', 'Extrato_Casa_Verde_2025-03-14.pdf');

    await ir(driver, 'Clientes');
    const linha = "//tbody/tr[.//div[normalize-space()='Casa Verde']]";
    await driver.wait(async () => (await driver.findElements(By.xpath(linha))).length === 1, 20000);
    let antes = (await p.operacoesShell()).length;
    await driver.findElement(By.xpath(`${linha}//button[@aria-label='Extrato do cliente']`)).click();
    expect(await proximaOperacao(p, antes)).toEqual({ op: 'abrir_arquivo', caminho: arquivo });
    expect(existsSync(arquivo)).toBe(true);
    expect(qrDoArquivo(arquivo)).toBe(codigoPix(PIX, 260));

    await driver.findElement(By.xpath(`${linha}//button[@aria-label='Vendas do cliente']`)).click();
    await esperarTexto(driver, 'Vendas de Casa Verde', { dentro: 'header' });
    await capturar(p, 'vendas-do-cliente');
    antes = (await p.operacoesShell()).length;
    await (await botao(driver, 'Enviar extrato', { dentro: 'header' })).click();
    await p.driver.wait(async () => (await p.operacoesShell()).length >= antes + 2, 20000);
    const [mostrar, conversa] = (await p.operacoesShell()).slice(antes);
    expect(mostrar).toEqual({ op: 'mostrar_na_pasta', caminhos: [arquivo] });
    expect(mensagemDe(conversa.endereco)).toEqual({
      numero: '5511987654321',
      texto: 'Olá Casa! Segue o seu extrato: R$\u00a0260,00 em aberto, dos quais R$\u00a070,00 vencidos. Obrigado pela preferência!\n— Oficina Teste',
    });
  });
});

describe('reminders', () => {
  it('"Cobrar pelo WhatsApp" on an overdue row of the dashboard and of the receivables report opens the conversation with the reminder', async () => {
    const p = await abrir(true);
    const { driver } = p;
    const lembrete = [
      'Olá Casa, tudo bem?',
      'Passando para lembrar que há uma parcela em atraso:',
      '• Venda nº 17, parcela 1/4, vencida em 14/02/2025: R$\u00a070,00',
      'Total em atraso: R$\u00a070,00',
      '',
      'Para pagar com Pix, copie e cole o código abaixo no app do seu banco:',
      codigoPix(PIX, 70),
      '',
      'Se já pagou, por favor desconsidere esta mensagem. Obrigado!',
      '— Oficina Teste',
    ].join('\n');

    const noPainel = "//li[contains(., 'Casa Verde')]//button[@aria-label='Cobrar pelo WhatsApp']";
    await driver.wait(async () => (await driver.findElements(By.xpath(noPainel))).length === 1, 20000, 'o painel não ofereceu a cobrança');
    await capturar(p, 'painel-cobrar');
    let antes = (await p.operacoesShell()).length;
    await driver.findElement(By.xpath(noPainel)).click();
    const doPainel = await proximaOperacao(p, antes);
    expect(doPainel.op).toBe('abrir_endereco');
    expect(mensagemDe(doPainel.endereco)).toEqual({ numero: '5511987654321', texto: lembrete });
    // The button is inside a row that opens its sale: the reminder must not.
    expect(await driver.findElements(By.xpath("//*[normalize-space()='Parcelas vencidas']"))).toHaveLength(1);

    await ir(driver, 'Parcelas');
    const noRelatorio = "//tbody/tr[contains(., 'Casa Verde') and contains(., '14/02/2025')]//button[@aria-label='Cobrar pelo WhatsApp']";
    await driver.wait(async () => (await driver.findElements(By.xpath(noRelatorio))).length === 1, 20000, 'o relatório não ofereceu a cobrança');
    await capturar(p, 'parcelas-cobrar');
    antes = (await p.operacoesShell()).length;
    await driver.findElement(By.xpath(noRelatorio)).click();
    const doRelatorio = await proximaOperacao(p, antes);
    expect(mensagemDe(doRelatorio.endereco)).toEqual({ numero: '5511987654321', texto: lembrete });
    expect(await driver.findElements(By.xpath("//header//*[starts-with(normalize-space(), 'Venda nº')]"))).toHaveLength(0);
  });
});
