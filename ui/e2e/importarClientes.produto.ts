// Bringing clients in, in the product's own engine: a spreadsheet Excel saved in
// Brazil is picked, its preview read, one column matched again by hand, and the
// clients written are listed on the page; then a phone's contacts file.

import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { abrirProduto, passarPrimeiroUso, type Produto } from './produto';
import { botao, esperarSumir, esperarTexto } from './tela';

const AMOSTRAS = join(import.meta.dirname, '../testes/arquivos-de-clientes');

let produto: Produto | undefined;

afterEach(async () => {
  await produto?.fechar();
  produto = undefined;
});

const linhasDoDialogo = (p: Produto, seletor: string) =>
  p.driver.executeScript<string[]>(
    `return [...document.querySelectorAll('[role=dialog] ${seletor}')].map((e) => e.textContent.replace(/\\s+/g, ' ').trim())`,
  );

describe('importing clients in the product', () => {
  it('previews an Excel export and a phone\'s contacts file, writes what the previews promised and lists the clients', async () => {
    const p = (produto = await abrirProduto({ relogio: '2024-03-01 10:00:00' }));
    const { driver } = p;
    await passarPrimeiroUso(p);
    await p.consultar("INSERT INTO clientes (nome, whatsapp) VALUES ('José Existente', '(31) 99999-0000')");
    await (await botao(driver, 'Clientes', { dentro: 'aside' })).click();
    await esperarTexto(driver, '1 cadastrado(s) · R$ 0,00 a receber');

    await (await botao(driver, 'Importar clientes', { dentro: 'main' })).click();
    await esperarTexto(driver, 'Importar clientes', { dentro: '[role=dialog]' });

    // A picture first: one clear sentence, nothing written.
    await p.responderDialogo(join(AMOSTRAS, 'foto.png'));
    await (await botao(driver, 'Escolher arquivo…', { dentro: '[role=dialog]' })).click();
    await esperarTexto(driver, 'O arquivo escolhido não é uma planilha CSV nem um arquivo de contatos (vCard).', {
      dentro: '[role=dialog]',
    });

    await p.responderDialogo(join(AMOSTRAS, 'planilha-excel-windows1252.csv'));
    await (await botao(driver, 'Escolher arquivo…', { dentro: '[role=dialog]' })).click();
    await esperarTexto(driver, '4 clientes serão importados', { dentro: '[role=dialog]' });
    await esperarTexto(driver, 'Planilha CSV · separador “;” · Windows-1252', { dentro: '[role=dialog]' });
    expect(await linhasDoDialogo(p, 'li')).toEqual([
      'Linha 5—sem nome',
      'Linha 7JOÃO DA CONCEIÇÃOrepetido no arquivo (igual à linha 2)',
      'Linha 9José Existentejá cadastrado com o mesmo nome e telefone',
      'Linha 10—ilegível: 11 colunas, mas o cabeçalho tem 10',
    ]);
    await p.captura(join(import.meta.dirname, '../../build/importar-clientes.png'));
    await driver.executeScript("const f = document.querySelector('[role=dialog]').parentElement; f.scrollTop = f.scrollHeight;");
    await p.captura(join(import.meta.dirname, '../../build/importar-clientes-fim.png'));

    // The cell-phone column brought in as the landline instead, picked from its list.
    const celular = await driver.findElement({ css: '[role=dialog] select[aria-label="Importar a coluna Celular como"]' });
    await (await celular.findElement({ css: 'option[value="telefone"]' })).click();
    await driver.wait(async () => (await celular.getAttribute('value')) === 'telefone', 5000);
    expect(
      await driver.executeScript<string>(
        "return document.querySelector('[role=dialog] select[aria-label=\"Importar a coluna Telefone como\"]').value",
      ),
    ).toBe('');

    await (await botao(driver, 'Importar 4 clientes', { dentro: '[role=dialog]' })).click();
    await esperarTexto(driver, '4 clientes importados.');
    await esperarSumir(driver, 'Importar clientes', { dentro: '[role=dialog]' });
    await esperarTexto(driver, '5 cadastrado(s) · R$ 0,00 a receber');
    const nomes = await driver.executeScript<string[]>(
      "return [...document.querySelectorAll('main tbody tr')].map((tr) => tr.querySelector('td div').textContent)",
    );
    // By name as the database orders them: "José" before "João", accented letters last.
    expect(nomes).toEqual(['Ana Lúcia Peçanha', 'José Existente', 'João da Conceição', 'Márcia Gonçalves', 'Pedro Álvares']);
    expect(await p.consultar("SELECT telefone, whatsapp FROM clientes WHERE nome = 'João da Conceição'")).toEqual([
      { telefone: '(11) 98765-4321', whatsapp: '' },
    ]);
    await p.captura(join(import.meta.dirname, '../../build/clientes-importados.png'));

    // A phone's contacts file next: vCard 2.1 with accents in quoted-printable, decoded by the engine itself.
    await (await botao(driver, 'Importar clientes', { dentro: 'main' })).click();
    await p.responderDialogo(join(AMOSTRAS, 'contatos-vcard21.vcf'));
    await (await botao(driver, 'Escolher arquivo…', { dentro: '[role=dialog]' })).click();
    await esperarTexto(driver, 'Contatos (vCard) · UTF-8', { dentro: '[role=dialog]' });
    expect(await linhasDoDialogo(p, 'li')).toEqual(['Contato 3—sem nome']);
    await (await botao(driver, 'Importar 2 clientes', { dentro: '[role=dialog]' })).click();
    await esperarTexto(driver, '2 clientes importados.');
    await esperarTexto(driver, '7 cadastrado(s) · R$ 0,00 a receber');
    expect(
      await p.consultar("SELECT nome, whatsapp, telefone, rua, numero, bairro, cidade, estado FROM clientes WHERE nome LIKE 'Maria%'"),
    ).toEqual([
      {
        nome: 'Maria da Conceição Araújo',
        whatsapp: '(11) 98765-0001',
        telefone: '(11) 3456-0002',
        rua: 'Rua São Bento',
        numero: '45',
        bairro: 'Jardim América',
        cidade: 'São Paulo',
        estado: 'SP',
      },
    ]);
    await esperarTexto(driver, 'José Gonçalves', { dentro: 'main' });
  });
});
