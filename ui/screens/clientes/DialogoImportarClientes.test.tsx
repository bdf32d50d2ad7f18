// @vitest-environment jsdom
// Importing clients from the clients page, against the real SQL bridge and the host's file reading.
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { consulta, executar } from '../../data/banco';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { novaEmpresa } from '../../testes/vendas';
import { ContextoNavegacao } from '../comum/servicos';
import { PaginaClientes } from './PaginaClientes';

configure({ asyncUtilTimeout: 5000 });

const AMOSTRAS = join(import.meta.dirname, '../../testes/arquivos-de-clientes');

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
  await novaEmpresa();
});
afterAll(() => servidor.parar());
beforeEach(() => executar('DELETE FROM clientes'));
afterEach(cleanup);

async function abrirImportacao() {
  const usuario = userEvent.setup();
  render(
    <ProvedorInterface>
      <ContextoNavegacao.Provider value={vi.fn()}>
        <PaginaClientes rota={{ pagina: 'clientes' }} />
      </ContextoNavegacao.Provider>
    </ProvedorInterface>,
  );
  await usuario.click(await screen.findByRole('button', { name: 'Importar clientes' }));
  return { usuario, dialogo: within(screen.getByRole('dialog', { name: 'Importar clientes' })) };
}

const quantos = async () => (await consulta<{ n: number }>('SELECT COUNT(*) AS n FROM clientes'))[0].n;

describe('the import dialog', () => {
  it('asks for the name column, follows the match the user changes and writes what the preview shows', async () => {
    const { usuario, dialogo } = await abrirImportacao();
    await servidor.responderDialogo(join(AMOSTRAS, 'planilha-sem-nome.csv'));
    await usuario.click(dialogo.getByRole('button', { name: /Escolher arquivo/ }));
    expect(await dialogo.findByRole('alert')).toHaveProperty(
      'textContent',
      'A planilha não tem uma coluna de nome: escolha abaixo qual coluna traz o nome dos clientes.',
    );
    expect(dialogo.getByRole('button', { name: /Importar 0 clientes/ })).toHaveProperty('disabled', true);

    await usuario.selectOptions(dialogo.getByRole('combobox', { name: 'Importar a coluna Cidade como' }), 'Nome');
    await usuario.selectOptions(dialogo.getByRole('combobox', { name: 'Importar a coluna Telefone como' }), 'WhatsApp');
    expect(dialogo.queryByRole('alert')).toBeNull();
    expect(dialogo.getByText('1 cliente será importado')).toBeTruthy();
    await usuario.click(dialogo.getByRole('button', { name: 'Importar 1 cliente' }));

    expect(await screen.findByText('1 cliente importado.')).toBeTruthy();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(await consulta('SELECT nome, telefone, whatsapp FROM clientes')).toEqual([
      { nome: 'Santos', telefone: '', whatsapp: '(11) 3456-7890' },
    ]);
    expect(await screen.findByText('Santos')).toBeTruthy();
  });

  it.each([
    ['an empty file', 'vazio.csv', 'O arquivo está vazio.'],
    ['a picture', 'foto.png', 'O arquivo escolhido não é uma planilha CSV nem um arquivo de contatos (vCard).'],
    // The system's own words differ between Linux and Windows; its code does not.
    ['a file that is not there', 'nao-existe.csv', /^Não foi possível ler o arquivo: \S.* \(os error 2\)$/],
  ])('tells in one sentence why %s cannot be imported, and writes nothing', async (_, arquivo, frase) => {
    const { usuario, dialogo } = await abrirImportacao();
    await servidor.responderDialogo(join(AMOSTRAS, arquivo));
    await usuario.click(dialogo.getByRole('button', { name: /Escolher arquivo/ }));
    const alerta = (await dialogo.findByRole('alert')).textContent ?? '';
    expect(alerta).toMatch(frase);
    expect(dialogo.getByRole('button', { name: /Importar 0 clientes/ })).toHaveProperty('disabled', true);
    expect(await quantos()).toBe(0);
    expect(await servidor.lerLog()).toContain(`erro mostrado ao usuário: ${alerta}`);
  });

  it('a cancelled pick leaves the dialog as it was', async () => {
    const { usuario, dialogo } = await abrirImportacao();
    await servidor.responderDialogo(null);
    await usuario.click(dialogo.getByRole('button', { name: /Escolher arquivo/ }));
    await waitFor(() => expect(dialogo.getByRole('button', { name: /Escolher arquivo/ })).toHaveProperty('disabled', false));
    expect(dialogo.getByText(/Nada é gravado antes da sua confirmação/)).toBeTruthy();
  });
});
