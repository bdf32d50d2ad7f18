// Bringing in 10,000 clients: the preview and the write measured in the program itself
// (build/quintabel under WebKitWebDriver, from the click to what the screen shows, the host's
// reading of the file included), beside the preview's rules alone under Node. Prints one table;
// run by scripts/medir-desempenho, never by ./test.

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterAll, it } from 'vitest';
import { lerArquivoDeClientes, type Planilha } from '../cadastros/arquivoDeClientes';
import { corresponderColunas, preverImportacao } from '../cadastros/importarClientes';
import { abrirProduto, passarPrimeiroUso } from '../e2e/produto';

const CONTATOS = 10000;
const VEZES = 3;
const pasta = mkdtempSync(join(tmpdir(), 'quintabel-medida-importacao-'));
afterAll(() => rmSync(pasta, { recursive: true, force: true }));

const CIDADES = ['São Paulo', 'Goiânia', 'Niterói', 'Maceió', 'Florianópolis'];

/** An Excel export of `CONTATOS` clients, Windows-1252 and `;`, names unique to `rodada`. */
function planilha(rodada: number): Uint8Array {
  const linhas = ['Nome;CPF/CNPJ;Telefone;Celular;E-mail;Endereço;Bairro;Cidade;UF;Observações'];
  for (let i = 0; i < CONTATOS; i++) {
    const n = String(i).padStart(5, '0');
    linhas.push(
      `Cliente ${rodada}-${n} Conceição;${String(10000000000 + i * 7919).slice(0, 11)};(11) 3${n.slice(0, 3)}-${n.slice(1)};` +
        `(11) 9${n}-${n.slice(1)};cliente${rodada}.${n}@exemplo.com.br;Rua das Acácias, ${i % 900};Vila ${i % 50};` +
        `${CIDADES[i % CIDADES.length]};SP;"Prefere ""Pix"";\r\nentregar à tarde"`,
    );
  }
  const texto = linhas.join('\r\n') + '\r\n';
  return Uint8Array.from(texto, (c) => (c.charCodeAt(0) < 256 ? c.charCodeAt(0) : 0x3f));
}

/** The same clients as a vCard 3.0 file. */
function vcard(): Uint8Array {
  const cartoes: string[] = [];
  for (let i = 0; i < CONTATOS; i++) {
    cartoes.push(
      `BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Contato ${i} Araújo\r\nN:Araújo;Contato ${i};;;\r\n` +
        `TEL;TYPE=CELL:+55 11 9${String(i).padStart(4, '0')}-1234\r\nTEL;TYPE=HOME:+55 11 3${String(i).padStart(3, '0')}-1234\r\n` +
        `EMAIL;TYPE=INTERNET:contato${i}@exemplo.com\r\nADR;TYPE=HOME:;Centro;Rua Um\\, ${i};Recife;PE;50000-000;Brasil\r\nEND:VCARD`,
    );
  }
  return new TextEncoder().encode(cartoes.join('\r\n'));
}

const mediana = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (x: number) => `${x.toFixed(0)} ms`;

async function cronometrar(driver: WebDriver, clicar: () => Promise<void>, pronto: () => Promise<boolean>): Promise<number> {
  const inicio = performance.now();
  await clicar();
  await driver.wait(pronto, 120000);
  return performance.now() - inicio;
}

const mostra = (driver: WebDriver, texto: string) => async () =>
  (await driver.findElements(By.xpath(`//*[@role='dialog']//*[contains(text(), '${texto}')]`))).length > 0;
// The dialog closes once the write is done; the notice of an earlier round may still be on screen.
const semDialogo = (driver: WebDriver) => async () => (await driver.findElements(By.css('[role=dialog]'))).length === 0;

it('importação de 10.000 clientes', { timeout: 1800000 }, async () => {
  const linhas: string[] = [];
  const anotar = (medida: string, valor: number, meta: number) =>
    linhas.push(`${valor <= meta ? '✓' : '✗'} ${medida}: ${ms(valor)} (meta ${ms(meta)})`);

  const regras: number[] = [];
  const contatos: number[] = [];
  for (let i = 0; i < VEZES; i++) {
    const bytes = planilha(i);
    let inicio = performance.now();
    const lida = lerArquivoDeClientes(bytes) as Planilha;
    preverImportacao(lida, corresponderColunas(lida.colunas), []);
    regras.push(performance.now() - inicio);
    const cartoes = vcard();
    inicio = performance.now();
    preverImportacao(lerArquivoDeClientes(cartoes), [], []);
    contatos.push(performance.now() - inicio);
  }
  anotar('prévia da planilha, só as regras (Node)', mediana(regras), 1000);
  anotar('prévia do vCard, só as regras (Node)', mediana(contatos), 1000);

  const p = await abrirProduto();
  try {
    const { driver } = p;
    await passarPrimeiroUso(p);
    await (await driver.findElement(By.xpath("//aside//button[normalize-space()='Clientes']"))).click();
    const previas: number[] = [];
    const gravacoes: number[] = [];
    for (let i = 0; i < VEZES; i++) {
      const arquivo = join(pasta, `clientes-${i}.csv`);
      writeFileSync(arquivo, planilha(i));
      await (await driver.wait(until.elementLocated(By.xpath("//main//button[normalize-space()='Importar clientes']")), 60000)).click();
      await p.responderDialogo(arquivo);
      const escolher = await driver.findElement(By.xpath("//*[@role='dialog']//button[normalize-space()='Escolher arquivo…']"));
      previas.push(await cronometrar(driver, () => escolher.click(), mostra(driver, `${CONTATOS} clientes serão importados`)));
      const importar = await driver.findElement(By.xpath(`//*[@role='dialog']//button[normalize-space()='Importar ${CONTATOS} clientes']`));
      gravacoes.push(await cronometrar(driver, () => importar.click(), semDialogo(driver)));
    }
    anotar('prévia de 10.000 no programa (ler, decodificar, prévia, tela)', mediana(previas), 1000);
    anotar('gravação de 10.000 no programa (uma transação)', mediana(gravacoes), 2000);
    const [{ n }] = await p.consultar('SELECT COUNT(*) AS n FROM clientes');
    linhas.push(`  clientes no banco ao fim: ${String(n)}`);
  } finally {
    await p.fechar();
  }
  console.log(`\nImportação de clientes (${CONTATOS} por arquivo, mediana de ${VEZES}):\n${linhas.join('\n')}\n`);
});
