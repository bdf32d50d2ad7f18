// The page in a browser over the loopback server: the one way to check the
// server's HTTP front end to end (the token handed over as a cookie, the page
// served from the build, the bridge over same-origin fetch), and the browser
// reports uncaught page errors directly. Every flow of the program itself runs
// in its own engine in the *.produto.ts tests.

import { afterEach, describe, expect, it } from 'vitest';
import { lerEmpresa } from '../data/banco';
import { esperarLinha } from '../testes/log';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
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
    await esperarLinha(servidor, /^banco aberto: migração 5/);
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
