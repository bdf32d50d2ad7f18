// @vitest-environment jsdom
// The client dialog and the client picker against the real SQL bridge.
import { useState } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { consulta, executar, lerCliente } from '../../data/banco';
import type { Item } from '../../data/tipos';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { DialogoCliente } from './DialogoCliente';
import { EditorItens } from './EditorItens';
import { SeletorCliente } from './SeletorCliente';
import { CLIENTE_VAZIO } from '../../cadastros/clientes';

// Answers come from a real server on a busy machine; a second is too short a wait.
configure({ asyncUtilTimeout: 5000 });

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
});
afterAll(() => servidor.parar());
beforeEach(async () => {
  await executar('DELETE FROM clientes');
});
afterEach(cleanup);

function abrirDialogo(cliente?: Parameters<typeof DialogoCliente>[0]['cliente']) {
  const aoFechar = vi.fn();
  const aoSalvar = vi.fn();
  render(
    <ProvedorInterface>
      <DialogoCliente cliente={cliente} aoFechar={aoFechar} aoSalvar={aoSalvar} />
    </ProvedorInterface>,
  );
  return { aoFechar, aoSalvar, usuario: userEvent.setup() };
}

const campo = (rotulo: string) => screen.getByLabelText(rotulo) as HTMLInputElement;

describe('DialogoCliente', () => {
  it('stores a new client with the name trimmed and the other fields as shown, masks applied while typing', async () => {
    const { usuario, aoSalvar } = abrirDialogo();
    expect(screen.getByRole('dialog', { name: 'Novo cliente' })).toBeTruthy();
    expect(document.activeElement).toBe(campo('Nome *'));

    await usuario.type(campo('Nome *'), '  Maria da Silva  ');
    await usuario.type(campo('CPF / CNPJ'), '12345678901');
    await usuario.type(campo('Telefone'), '1134567890');
    await usuario.type(campo('WhatsApp'), '11987654321999');
    await usuario.type(campo('E-mail'), 'maria@exemplo.com.br');
    await usuario.type(campo('Rua'), ' Rua A ');
    await usuario.type(campo('UF'), 'spx');
    await usuario.type(screen.getByLabelText('Observação'), 'Prefere Pix');
    expect(campo('CPF / CNPJ').value).toBe('123.456.789-01');
    expect(campo('UF').value).toBe('SP');
    await usuario.click(screen.getByRole('button', { name: 'Salvar' }));

    await waitFor(() => expect(aoSalvar).toHaveBeenCalledTimes(1));
    const [id] = aoSalvar.mock.calls[0] as [number];
    expect(await lerCliente(id)).toMatchObject({
      nome: 'Maria da Silva',
      cpf_cnpj: '123.456.789-01',
      telefone: '(11) 3456-7890',
      whatsapp: '(11) 98765-4321',
      email: 'maria@exemplo.com.br',
      rua: ' Rua A ',
      estado: 'SP',
      numero: '',
      observacao: 'Prefere Pix',
    });
    expect(screen.getByRole('status').textContent).toBe('Cliente cadastrado.');
  });

  it('typing 14 digits gives the CNPJ form', async () => {
    const { usuario } = abrirDialogo();
    await usuario.type(campo('CPF / CNPJ'), '12345678000190');
    expect(campo('CPF / CNPJ').value).toBe('12.345.678/0001-90');
  });

  it('edits the client it was given and reports the same id', async () => {
    const { lastInsertId } = await executar("INSERT INTO clientes (nome, cidade) VALUES ('José', 'Recife')");
    const id = Number(lastInsertId);
    const { usuario, aoSalvar } = abrirDialogo({ ...CLIENTE_VAZIO, id, nome: 'José', cidade: 'Recife' });
    expect(screen.getByRole('dialog', { name: 'Editar cliente' })).toBeTruthy();
    expect(campo('Cidade').value).toBe('Recife');
    await usuario.type(campo('Bairro'), 'Boa Vista{Enter}');

    await waitFor(() => expect(aoSalvar).toHaveBeenCalledWith(id));
    expect(await lerCliente(id)).toMatchObject({ nome: 'José', bairro: 'Boa Vista', cidade: 'Recife' });
    expect(screen.getByRole('status').textContent).toBe('Cliente atualizado.');
    expect(await consulta('SELECT id FROM clientes')).toHaveLength(1);
  });

  it('a name of blanks passes the form check and is refused with its own text; the dialog keeps what was typed', async () => {
    const { usuario, aoSalvar, aoFechar } = abrirDialogo();
    await usuario.type(campo('Nome *'), '   ');
    await usuario.type(campo('Cidade'), 'Olinda{Enter}');
    expect((await screen.findByRole('alert')).textContent).toBe('Informe o nome do cliente.');
    expect(aoSalvar).not.toHaveBeenCalled();
    expect(aoFechar).not.toHaveBeenCalled();
    expect(campo('Cidade').value).toBe('Olinda');
    expect(await consulta('SELECT id FROM clientes')).toEqual([]);
    // The log line is sent without waiting for the host.
    await waitFor(async () =>
      expect(await servidor.lerLog()).toContain('erro mostrado ao usuário: Informe o nome do cliente.'),
    );
  });

  it('an empty name or a malformed e-mail is refused by the form itself, nothing stored', async () => {
    const { usuario, aoSalvar } = abrirDialogo();
    await usuario.click(screen.getByRole('button', { name: 'Salvar' }));
    expect(campo('Nome *').validity.valueMissing).toBe(true);

    await usuario.type(campo('Nome *'), 'Ana');
    await usuario.type(campo('E-mail'), 'ana@');
    await usuario.click(screen.getByRole('button', { name: 'Salvar' }));
    expect(campo('E-mail').validity.typeMismatch).toBe(true);
    expect(aoSalvar).not.toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(await consulta('SELECT id FROM clientes')).toEqual([]);
  });

  it('a database failure shows the bridge text and keeps the dialog', async () => {
    const { usuario, aoSalvar } = abrirDialogo({ ...CLIENTE_VAZIO, id: 1, nome: 'Fantasma' });
    await executar('CREATE TRIGGER recusa BEFORE UPDATE ON clientes BEGIN SELECT RAISE(ABORT, \'recusado pelo banco\'); END');
    try {
      await executar("INSERT INTO clientes (id, nome) VALUES (1, 'Fantasma')");
      await usuario.type(campo('Cidade'), 'Natal{Enter}');
      expect((await screen.findByRole('alert')).textContent).toContain('recusado pelo banco');
      expect(aoSalvar).not.toHaveBeenCalled();
      expect(campo('Cidade').value).toBe('Natal');
    } finally {
      await executar('DROP TRIGGER recusa');
    }
  });

  it('Cancelar and Esc leave without saving', async () => {
    const { usuario, aoFechar, aoSalvar } = abrirDialogo();
    await usuario.type(campo('Nome *'), 'Ana');
    await usuario.click(screen.getByRole('button', { name: 'Cancelar' }));
    await usuario.keyboard('{Escape}');
    expect(aoFechar).toHaveBeenCalledTimes(2);
    expect(aoSalvar).not.toHaveBeenCalled();
    expect(await consulta('SELECT id FROM clientes')).toEqual([]);
  });
});

// A sale form in miniature: a client picker and items inside one form.
function FormularioVenda({ enviar }: { enviar: () => void }) {
  const [cliente, setCliente] = useState(0);
  const [itens, setItens] = useState<Item[]>([]);
  return (
    <form
      onSubmit={(evento) => {
        evento.preventDefault();
        enviar();
      }}
    >
      <SeletorCliente valor={cliente} aoMudar={setCliente} />
      <EditorItens itens={itens} aoMudar={setItens} />
      <output data-testid="estado">{JSON.stringify({ cliente, itens: itens.length })}</output>
      <button type="submit">Salvar venda</button>
    </form>
  );
}

describe('SeletorCliente', () => {
  const montar = () => {
    const enviar = vi.fn();
    render(
      <ProvedorInterface>
        <FormularioVenda enviar={enviar} />
      </ProvedorInterface>,
    );
    const estado = () => JSON.parse(screen.getByTestId('estado').textContent!) as { cliente: number; itens: number };
    return { enviar, estado, usuario: userEvent.setup(), select: screen.getByLabelText('Cliente') as HTMLSelectElement };
  };
  const opcoes = (select: HTMLSelectElement) => [...select.options].map((o) => o.text);

  it('lists the clients by name ignoring case, reports ids as numbers and 0 for no client', async () => {
    for (const nome of ['bruno', 'Ana', 'Carla']) await executar('INSERT INTO clientes (nome) VALUES ($1)', [nome]);
    const { usuario, estado, select } = montar();
    await waitFor(() => expect(opcoes(select)).toEqual(['Selecione o cliente…', 'Ana', 'bruno', 'Carla']));
    const [{ id }] = await consulta<{ id: number }>("SELECT id FROM clientes WHERE nome = 'bruno'");

    await usuario.selectOptions(select, 'bruno');
    expect(estado().cliente).toBe(id);
    await usuario.selectOptions(select, 'Selecione o cliente…');
    expect(estado().cliente).toBe(0);
  });

  it('the owner form is not submitted while no client is chosen', async () => {
    const { usuario, enviar, select } = montar();
    await usuario.click(screen.getByRole('button', { name: 'Salvar venda' }));
    expect(enviar).not.toHaveBeenCalled();
    expect(select.validity.valueMissing).toBe(true);
  });

  it('"Novo" over a form with a client and items chosen selects the new client and leaves the form unsubmitted', async () => {
    await executar("INSERT INTO clientes (nome) VALUES ('Zélia')");
    const { usuario, enviar, estado, select } = montar();
    await waitFor(() => expect(opcoes(select)).toContain('Zélia'));
    await usuario.selectOptions(select, 'Zélia');
    await usuario.type(screen.getByLabelText('Descrição do novo item'), 'Corte{Enter}');

    await usuario.click(screen.getByRole('button', { name: 'Novo' }));
    await usuario.type(screen.getByLabelText('Nome *'), 'Beatriz{Enter}');

    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    const [{ id }] = await consulta<{ id: number }>("SELECT id FROM clientes WHERE nome = 'Beatriz'");
    await waitFor(() => expect(estado()).toEqual({ cliente: id, itens: 1 }));
    expect(select.value).toBe(String(id));
    expect(opcoes(select)).toEqual(['Selecione o cliente…', 'Beatriz', 'Zélia']);
    expect(enviar).not.toHaveBeenCalled();
  });

  it('a failed client list is reported as unhandled and leaves only "Selecione o cliente…"', async () => {
    await executar('ALTER TABLE clientes RENAME TO clientes_fora');
    try {
      const { select } = montar();
      expect((await screen.findByRole('alert')).textContent).toMatch(/^Erro: .*clientes/);
      expect(opcoes(select)).toEqual(['Selecione o cliente…']);
    } finally {
      await executar('ALTER TABLE clientes_fora RENAME TO clientes');
    }
  });
});
