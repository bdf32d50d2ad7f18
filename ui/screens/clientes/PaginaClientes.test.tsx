// @vitest-environment jsdom
// The clients page against the real SQL bridge.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { consulta, executar } from '../../data/banco';
import { hoje, somarDias } from '../../data/formatos';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { ContextoNavegacao } from '../comum/servicos';
import { registrarRecebimento } from '../../sales/recebimentos';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { novaEmpresa, novaVenda, novoCliente } from '../../testes/vendas';
import { PaginaClientes } from './PaginaClientes';

// Answers come from a real server on a busy machine; a second is too short a wait.
configure({ asyncUtilTimeout: 5000 });

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
  await novaEmpresa();
});
afterAll(() => servidor.parar());
beforeEach(async () => {
  for (const tabela of ['recebimento_parcelas', 'recebimentos', 'parcelas', 'vendas', 'orcamentos', 'clientes']) {
    await executar(`DELETE FROM ${tabela}`);
  }
});
afterEach(cleanup);

const PASSADO = somarDias(hoje(), -10);
const FUTURO = somarDias(hoje(), 20);
const texto = (elemento: Element | null) => (elemento?.textContent ?? '').replace(/\u00a0/g, ' ');

function abrir() {
  const navegar = vi.fn();
  render(
    <ProvedorInterface>
      <ContextoNavegacao.Provider value={navegar}>
        <PaginaClientes rota={{ pagina: 'clientes' }} />
      </ContextoNavegacao.Provider>
    </ProvedorInterface>,
  );
  return { navegar, usuario: userEvent.setup() };
}

const subtitulo = () => texto(screen.getByRole('heading', { name: 'Clientes' }).nextElementSibling);
const nomes = () => screen.queryAllByRole('row').slice(1).map((linha) => texto(linha.querySelector('td div')));
const linhaDe = (nome: string) => screen.getByText(nome).closest('tr')!;
const celulas = (nome: string) => [...linhaDe(nome).querySelectorAll('td')].map((td) => texto(td).trim());

async function quoteDe(clienteId: number) {
  const { lastInsertId } = await executar(
    "INSERT INTO orcamentos (cliente_id, data_orcamento) VALUES ($1, '2024-05-01')",
    [clienteId],
  );
  return Number(lastInsertId);
}

describe('PaginaClientes list', () => {
  it('shows each client with contact, address, sales and what is open, and totals them in the subtitle', async () => {
    const ana = await novoCliente('Ana Lima', {
      cpf_cnpj: '123.456.789-01',
      whatsapp: '(11) 98765-4321',
      telefone: '(11) 3456-7890',
      email: 'ana@exemplo.com',
      rua: 'Rua das Flores',
      numero: '120',
      bairro: 'Centro',
      cidade: 'São Paulo',
      estado: 'SP',
    });
    await novaVenda(ana, [
      [100, PASSADO],
      [50, FUTURO],
    ]);
    await novaVenda(ana, [[0.5, FUTURO]]);
    const bia = await novoCliente('bia', { telefone: '(21) 2222-3333' });
    const { parcelas } = await novaVenda(bia, [[100, FUTURO]]);
    // 0.004 left open: less than half a cent counts as nothing owed.
    await registrarRecebimento({ clienteId: bia, data: hoje(), meio: '', alocacoes: [{ parcelaId: parcelas[0], valor: 99.99 }] });
    await executar("UPDATE parcelas SET valor = 99.994 WHERE id = $1", [parcelas[0]]);
    await novoCliente('Caio');

    abrir();
    await waitFor(() => expect(nomes()).toEqual(['Ana Lima', 'bia', 'Caio']));
    expect(subtitulo()).toBe('3 cadastrado(s) · R$ 150,50 a receber');
    expect(celulas('Ana Lima')).toEqual([
      'Ana Lima123.456.789-01',
      '(11) 98765-4321ana@exemplo.com',
      'Rua das Flores, 120 · Centro · São Paulo/SP',
      '2',
      'R$ 150,50R$ 100,00 vencido',
      'Receber',
    ]);
    expect(celulas('bia')).toEqual(['bia', '(21) 2222-3333', '—', '1', '—', '']);
    expect(celulas('Caio')).toEqual(['Caio', '—', '—', '0', '—', '']);
    expect(within(linhaDe('Ana Lima')).getByRole('button', { name: 'Receber' }).title).toBe(
      'Registrar pagamento do cliente',
    );
    expect(within(linhaDe('bia')).queryByRole('button', { name: 'Receber' })).toBeNull();
  });

  it('the open-amounts filter hides whoever owes half a cent or less; the subtitle still counts all', async () => {
    const ana = await novoCliente('Ana');
    await novaVenda(ana, [[10, FUTURO]]);
    await novoCliente('Beto');
    const { usuario } = abrir();
    await waitFor(() => expect(nomes()).toEqual(['Ana', 'Beto']));

    await usuario.click(screen.getByLabelText('Só clientes com valores em aberto'));
    await waitFor(() => expect(nomes()).toEqual(['Ana']));
    expect(subtitulo()).toBe('2 cadastrado(s) · R$ 10,00 a receber');
    await executar("INSERT INTO clientes (nome) VALUES ('Chegou depois')");

    await executar('DELETE FROM parcelas');
    await usuario.click(screen.getByLabelText('Só clientes com valores em aberto'));
    await usuario.type(screen.getByRole('textbox'), 'e');
    await waitFor(() => expect(nomes()).toEqual(['Beto', 'Chegou depois']));
    await usuario.click(screen.getByLabelText('Só clientes com valores em aberto'));
    // Nobody owes: the table keeps its header, the empty state is for an empty query only.
    await waitFor(() => expect(screen.getAllByRole('row')).toHaveLength(1));
    expect(screen.getByRole('columnheader', { name: 'Em aberto' })).toBeTruthy();
    expect(subtitulo()).toBe('2 cadastrado(s) · R$ 0,00 a receber');
  });

  it('an empty register invites the first client; an empty search result, blanks included, does not', async () => {
    const { usuario } = abrir();
    await screen.findByText('Nenhum cliente cadastrado ainda.');
    expect(subtitulo()).toBe('0 cadastrado(s) · R$ 0,00 a receber');
    await usuario.click(screen.getByRole('button', { name: 'Cadastrar cliente' }));
    expect(screen.getByRole('dialog', { name: 'Novo cliente' })).toBeTruthy();
    await usuario.keyboard('{Escape}');

    await usuario.type(screen.getByRole('textbox'), '  ');
    await screen.findByText('Nenhum cliente encontrado.');
    expect(screen.queryByRole('button', { name: 'Cadastrar cliente' })).toBeNull();
  });

  it.each([
    ['MARIA', ['Maria Souza']],
    ['JOSÉ', []],
    ['josé', ['josé Pereira']],
    ['joao', []],
    ['456.789', ['Maria Souza']],
    ['456789', []],
    ['recife', ['josé Pereira']],
    ['@loja', ['Maria Souza']],
    ['98765', ['josé Pereira']],
    ['  souza ', ['Maria Souza']],
    ['M_ria', ['Maria Souza']],
  ])('searching %j finds %j', async (busca, esperados) => {
    await novoCliente('Maria Souza', { cpf_cnpj: '123.456.789-01', email: 'maria@loja.com' });
    await novoCliente('josé Pereira', { cidade: 'Recife', whatsapp: '(81) 98765-0000' });
    await novoCliente('João');
    const { usuario } = abrir();
    await waitFor(() => expect(nomes()).toHaveLength(3));
    await usuario.type(screen.getByRole('textbox'), busca);
    if (esperados.length === 0) await screen.findByText('Nenhum cliente encontrado.');
    else await waitFor(() => expect(nomes()).toEqual(esperados));
  });
});

describe('PaginaClientes actions', () => {
  it('a new client, then an edit, each reload the list', async () => {
    const { usuario } = abrir();
    await screen.findByText('Nenhum cliente cadastrado ainda.');
    await usuario.click(screen.getByRole('button', { name: 'Novo cliente' }));
    await usuario.type(screen.getByLabelText('Nome *'), 'Rita{Enter}');
    await waitFor(() => expect(nomes()).toEqual(['Rita']));
    expect(screen.queryByRole('dialog')).toBeNull();

    await usuario.click(within(linhaDe('Rita')).getByRole('button', { name: 'Editar' }));
    const nome = screen.getByLabelText('Nome *') as HTMLInputElement;
    expect(nome.value).toBe('Rita');
    await usuario.clear(nome);
    await usuario.type(nome, 'Rita Alves{Enter}');
    await waitFor(() => expect(nomes()).toEqual(['Rita Alves']));
  });

  it('"Vendas do cliente" opens the sales list of that client', async () => {
    const id = await novoCliente('Ana');
    const { usuario, navegar } = abrir();
    await usuario.click(within(await screen.findByRole('row', { name: /Ana/ })).getByRole('button', { name: 'Vendas do cliente' }));
    expect(navegar).toHaveBeenCalledWith({ pagina: 'vendas', clienteId: id });
  });

  it('receiving from a client reloads the list with the new balance', async () => {
    const id = await novoCliente('Ana');
    await novaVenda(id, [
      [60, PASSADO],
      [60, FUTURO],
    ]);
    const { usuario } = abrir();
    await usuario.click(within(await screen.findByRole('row', { name: /Ana/ })).getByRole('button', { name: 'Receber' }));
    const dialogo = await screen.findByRole('dialog', { name: 'Receber de Ana' });
    await usuario.type(await within(dialogo).findByLabelText(/^Valor recebido/), '70');
    await usuario.click(within(dialogo).getByRole('button', { name: 'Confirmar recebimento' }));
    await usuario.click(await screen.findByRole('button', { name: 'Concluir' }));
    await waitFor(() => expect(celulas('Ana')[4]).toBe('R$ 50,00'));
    expect(subtitulo()).toBe('1 cadastrado(s) · R$ 50,00 a receber');
  });
});

describe('PaginaClientes deletion', () => {
  it.each(['Cancelar', 'Entendi'])(
    'a client with 2 sales and 1 quote cannot be deleted; "%s" closes the notice and nothing changes',
    async (botao) => {
      const id = await novoCliente('Ana');
      await novaVenda(id, [[10, FUTURO]]);
      await novaVenda(id, [[20, FUTURO]]);
      await quoteDe(id);
      const { usuario } = abrir();
      await usuario.click(within(await screen.findByRole('row', { name: /Ana/ })).getByRole('button', { name: 'Excluir' }));
      const dialogo = await screen.findByRole('dialog', { name: 'Não é possível excluir' });
      expect(texto(dialogo)).toContain('Ana tem 2 venda(s) e 1 orçamento(s). Exclua-os antes de excluir o cliente.');
      expect(within(dialogo).getAllByRole('button').map((b) => b.textContent)).toEqual(['', 'Cancelar', 'Entendi']);
      await usuario.click(within(dialogo).getByRole('button', { name: botao }));
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(await consulta('SELECT id FROM clientes')).toEqual([{ id }]);
      expect(screen.queryByRole('status')).toBeNull();
    },
  );

  it('a quote alone blocks deletion; once it is gone, the client is deleted after the danger confirmation', async () => {
    const id = await novoCliente('Beto');
    const orcamento = await quoteDe(id);
    const { usuario } = abrir();
    await usuario.click(within(await screen.findByRole('row', { name: /Beto/ })).getByRole('button', { name: 'Excluir' }));
    expect(texto(await screen.findByRole('dialog'))).toContain('Beto tem 0 venda(s) e 1 orçamento(s).');
    await usuario.keyboard('{Escape}');

    await executar('DELETE FROM orcamentos WHERE id = $1', [orcamento]);
    await usuario.click(within(linhaDe('Beto')).getByRole('button', { name: 'Excluir' }));
    const dialogo = await screen.findByRole('dialog', { name: 'Excluir cliente' });
    expect(texto(dialogo)).toContain('Excluir Beto? Esta ação não pode ser desfeita.');
    await usuario.click(within(dialogo).getByRole('button', { name: 'Cancelar' }));
    expect(await consulta('SELECT id FROM clientes')).toEqual([{ id }]);

    await usuario.click(within(linhaDe('Beto')).getByRole('button', { name: 'Excluir' }));
    const acao = within(await screen.findByRole('dialog', { name: 'Excluir cliente' })).getByRole('button', { name: 'Excluir' });
    expect(acao.className).toContain('btn-perigo-cheio');
    await usuario.click(acao);
    expect(texto(await screen.findByRole('status'))).toBe('Cliente excluído.');
    await screen.findByText('Nenhum cliente cadastrado ainda.');
    expect(await consulta('SELECT id FROM clientes')).toEqual([]);
  });

  it('a delete the database refuses shows its text and reloads the list unchanged', async () => {
    const id = await novoCliente('Caio');
    // A receipt still points at the client although no sale does.
    await executar("INSERT INTO recebimentos (cliente_id, data, valor) VALUES ($1, '2024-05-01', 10)", [id]);
    const { usuario } = abrir();
    await usuario.click(within(await screen.findByRole('row', { name: /Caio/ })).getByRole('button', { name: 'Excluir' }));
    await usuario.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Excluir' }));
    expect(texto(await screen.findByRole('alert'))).toMatch(/FOREIGN KEY/);
    expect(nomes()).toEqual(['Caio']);
    // The log line is sent without waiting for the host.
    await waitFor(async () => expect(await servidor.lerLog()).toMatch(/erro mostrado ao usuário: .*FOREIGN KEY/));
  });

  it('a failed count is reported as unhandled and nothing is asked', async () => {
    await novoCliente('Dora');
    const { usuario } = abrir();
    const linha = await screen.findByRole('row', { name: /Dora/ });
    await executar('ALTER TABLE orcamentos RENAME TO orcamentos_fora');
    try {
      await usuario.click(within(linha).getByRole('button', { name: 'Excluir' }));
      expect(texto(await screen.findByRole('alert'))).toMatch(/^Erro: .*orcamentos/);
      expect(screen.queryByRole('dialog')).toBeNull();
    } finally {
      await executar('ALTER TABLE orcamentos_fora RENAME TO orcamentos');
    }
  });
});
