// A browser left in English reads and types dates as mm/dd/yyyy in its own date
// inputs; the page's date fields must read and type dd/mm/aaaa whatever the
// browser's language, as Edge on the shop's computer may be in any.

import { afterEach, describe, expect, it } from 'vitest';
import { consulta } from '../data/banco';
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
