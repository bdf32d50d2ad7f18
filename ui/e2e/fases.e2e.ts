// The page in a browser over the loopback server: the one way to check the
// server's HTTP front end to end (the token handed over as a cookie, the page
// served from the build, the bridge over same-origin fetch), and the browser
// reports uncaught page errors directly; and a browser left in English, whose
// own date inputs read and type mm/dd/yyyy, while the page's date fields must
// read and type dd/mm/aaaa whatever the language of the Edge on the shop's
// computer. Every flow of the program itself runs in its own engine in the
// *.produto.ts tests.

import { afterEach, describe, expect, it } from 'vitest';
import { consulta, lerEmpresa } from '../data/banco';
import { esperarLinha } from '../testes/log';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { novaEmpresa } from '../testes/vendas';
import { abrirNavegador, type Navegador } from './navegador';

let servidor: ServidorDeTeste | undefined;
let navegador: Navegador | undefined;

afterEach(async () => {
  await navegador?.fechar();
  await servidor?.parar();
  navegador = servidor = undefined;
});

describe('the page over the loopback server', () => {
  it('opens with the token, runs the first run through the bridge and lands on the frame without page errors', async () => {
    servidor = await iniciarServidor();
    navegador = await abrirNavegador(servidor);
    const { pagina } = navegador;
    await pagina.getByText('Vamos configurar sua empresa').waitFor();
    await esperarLinha(servidor, 'tela carregada');
    await esperarLinha(servidor, /^banco aberto: migração 7/);
    await pagina.screenshot({ path: '/tmp/quintabel-primeiro-uso.png' });

    await pagina.getByLabel('Nome da empresa *').fill('   ');
    await pagina.getByRole('button', { name: 'Começar a usar' }).click();
    await pagina.getByText('Informe o nome da empresa.').waitFor();

    await pagina.getByLabel('Nome da empresa *').fill('  Oficina do Zé Ltda.  ');
    await pagina.getByLabel('UF').pressSequentially('spx');
    expect(await pagina.getByLabel('UF').inputValue()).toBe('SP');
    await pagina.getByRole('button', { name: 'Começar a usar' }).click();

    await pagina.getByText('Bem-vindo!').waitFor();
    const barra = pagina.locator('aside');
    await barra.getByText('Oficina do Zé Ltda.', { exact: true }).waitFor();
    expect(await barra.locator('[aria-current="page"]').textContent()).toBe('Painel');
    await pagina.screenshot({ path: '/tmp/quintabel-moldura.png' });

    expect(await lerEmpresa()).toMatchObject({ nome: 'Oficina do Zé Ltda.', estado: 'SP' });
    expect(navegador.errosDaPagina).toEqual([]);
  });
});

describe('date fields in a browser in en-US', () => {
  it('"31/03/2026" typed into the expense date is stored as 2026-03-31 and shown as 31/03/2026', async () => {
    servidor = await iniciarServidor();
    await novaEmpresa();
    navegador = await abrirNavegador(servidor, 'en-US');
    const { pagina } = navegador;
    expect(await pagina.evaluate(() => navigator.language)).toBe('en-US');

    await pagina.getByRole('button', { name: 'Despesas' }).click();
    await pagina.getByRole('button', { name: 'Nova despesa' }).click();
    await pagina.getByLabel('Fornecedor *').click();
    await pagina.keyboard.type('Papelaria');
    const data = pagina.getByLabel('Data *');
    await data.click();
    await pagina.keyboard.type('31/03/2026');
    await pagina.getByLabel('Descrição do novo item').click();
    expect(await data.inputValue()).toBe('31/03/2026');
    await pagina.keyboard.type('Papel');
    await pagina.getByLabel('Valor unitário do novo item').click();
    await pagina.keyboard.type('20');
    await pagina.keyboard.press('Enter');
    await pagina.getByRole('button', { name: 'Salvar despesa' }).click();

    await pagina.getByText('Despesa salva.').waitFor();
    expect(await consulta('SELECT data FROM despesas')).toEqual([{ data: '2026-03-31' }]);
    await pagina.locator('tbody').getByText('31/03/2026').waitFor();
    expect(navegador.errosDaPagina).toEqual([]);
  });
});
