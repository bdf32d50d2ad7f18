// @vitest-environment jsdom
// The sale form against the real SQL bridge: what it reads back, what one save
// writes, and what it keeps when a save fails or is clicked twice.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { consulta, executar, gravarItens, lerOrcamento, lerVenda, primeiro } from '../../data/banco';
import { AVISO_VALOR_INVALIDO, formatarData, hoje } from '../../data/formatos';
import { digitarData } from '../../testes/digitarData';
import { AVISO_PARCELAS } from '../../sales/termosVenda';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import type { Rota } from '../comum/rota';
import { ContextoNavegacao } from '../comum/servicos';
import { salvarVenda } from '../../sales/salvarVenda';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { novoCliente } from '../../testes/vendas';
import { FormularioVenda } from './FormularioVenda';

configure({ asyncUtilTimeout: 5000 });

// Counted and, where a test asks, held back or failed, to see the form while a save runs.
vi.mock('../../sales/salvarVenda', async (original) => {
  const modulo = await original<typeof import('../../sales/salvarVenda')>();
  return { ...modulo, salvarVenda: vi.fn(modulo.salvarVenda) };
});

// The reads of the record the form was opened for, watched to know when they have answered.
vi.mock('../../data/banco', async (original) => {
  const modulo = await original<typeof import('../../data/banco')>();
  return { ...modulo, lerVenda: vi.fn(modulo.lerVenda), lerOrcamento: vi.fn(modulo.lerOrcamento) };
});

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
});
afterAll(() => servidor.parar());
afterEach(() => {
  cleanup();
  vi.mocked(salvarVenda).mockClear();
});

const texto = (elemento: Element | null) => (elemento?.textContent ?? '').replace(/\u00a0/g, ' ');
const botaoSalvar = () => screen.getByRole('button', { name: 'Salvar venda' }) as HTMLButtonElement;
const observacao = () => screen.getByLabelText('Observação (sai no recibo)') as HTMLTextAreaElement;

function abrir(rota: Omit<Rota, 'pagina'>) {
  const navegar = vi.fn();
  render(
    <ProvedorInterface>
      <ContextoNavegacao.Provider value={navegar}>
        <FormularioVenda rota={{ pagina: 'venda-form', ...rota }} />
      </ContextoNavegacao.Provider>
    </ProvedorInterface>,
  );
  return { navegar, usuario: userEvent.setup() };
}

async function novoOrcamento(clienteId: number): Promise<number> {
  const { lastInsertId } = await executar(
    "INSERT INTO orcamentos (cliente_id, data_orcamento, validade_dias, total, observacao) VALUES ($1, '2024-03-01', 15, 30, 'Entrega sábado.')",
    [clienteId],
  );
  const id = Number(lastInsertId);
  await gravarItens('itens_orcamento', id, [{ quantidade: 3, descricao: 'Caixa', valor_unitario: 10, subtotal: 30 }]);
  return id;
}

describe('FormularioVenda', () => {
  it('from a quote takes its client, items and note, and the saved sale and the quote point to each other', async () => {
    const clienteId = await novoCliente('Marta');
    const orcamentoId = await novoOrcamento(clienteId);
    const { navegar, usuario } = abrir({ orcamentoId });
    await screen.findByText(`A partir do orçamento nº ${orcamentoId}`);
    await waitFor(() => expect(observacao().value).toBe('Entrega sábado.'));
    await waitFor(() => expect((screen.getByLabelText('Cliente *') as HTMLSelectElement).value).toBe(String(clienteId)));
    expect((screen.getByLabelText('Data da venda *') as HTMLInputElement).value).toBe(formatarData(hoje()));
    expect(texto(document.body)).toContain('Pagamento à vistaRecebida em');

    await usuario.click(botaoSalvar());
    await waitFor(() => expect(navegar).toHaveBeenCalledTimes(1));
    const vendaId = navegar.mock.calls[0][0].id as number;
    expect(navegar).toHaveBeenCalledWith({ pagina: 'venda', id: vendaId });
    expect(await primeiro('SELECT orcamento_id, total, observacao FROM vendas WHERE id = $1', [vendaId])).toEqual({
      orcamento_id: orcamentoId,
      total: 30,
      observacao: 'Entrega sábado.',
    });
    expect(await primeiro('SELECT venda_id FROM orcamentos WHERE id = $1', [orcamentoId])).toEqual({ venda_id: vendaId });
    expect(await screen.findByText('Venda registrada.')).toBeTruthy();
  });

  it('a sale saved in installments leads to its page with the booklet offered', async () => {
    const orcamentoId = await novoOrcamento(await novoCliente('Marta Parcelada'));
    const { navegar, usuario } = abrir({ orcamentoId });
    await waitFor(() => expect(observacao().value).toBe('Entrega sábado.'));
    await usuario.click(screen.getByRole('button', { name: 'Parcelado' }));
    await usuario.click(botaoSalvar());
    await waitFor(() => expect(navegar).toHaveBeenCalledTimes(1));
    const vendaId = navegar.mock.calls[0][0].id as number;
    expect(navegar).toHaveBeenCalledWith({ pagina: 'venda', id: vendaId, oferecerCarne: true });
    expect(await primeiro('SELECT forma_pagamento FROM vendas WHERE id = $1', [vendaId])).toEqual({ forma_pagamento: 'parcelado' });
  });

  it.each<[string, Omit<Rota, 'pagina'>, typeof lerVenda | typeof lerOrcamento, string]>([
    ['a quote that no longer exists', { orcamentoId: 98765 }, lerOrcamento, 'Nova venda'],
    ['a sale that no longer exists', { id: 98765 }, lerVenda, 'Editar venda nº 98765'],
  ])('opened for %s keeps its defaults', async (_caso, rota, leitura, titulo) => {
    vi.mocked(leitura).mockClear();
    abrir(rota);
    await screen.findByText(titulo);
    await waitFor(() => expect(leitura).toHaveBeenCalledWith(98765));
    expect(await vi.mocked(leitura).mock.results[0].value).toBeUndefined();
    expect((screen.getByLabelText('Cliente *') as HTMLSelectElement).value).toBe('');
    expect(observacao().value).toBe('');
    expect(texto(document.body)).toContain('0 item(ns)');
  });

  it('a save clicked twice runs once, with the button disabled until it ends; a failed one keeps what was typed', async () => {
    const clienteId = await novoCliente('Rui');
    const orcamentoId = await novoOrcamento(clienteId);
    const { navegar, usuario } = abrir({ orcamentoId });
    await waitFor(() => expect(observacao().value).toBe('Entrega sábado.'));
    await usuario.type(observacao(), ' Portão azul.');

    let falhar: (erro: Error) => void = () => undefined;
    vi.mocked(salvarVenda).mockImplementationOnce(() => new Promise((_, recusar) => (falhar = recusar)));
    await usuario.dblClick(botaoSalvar());
    expect(salvarVenda).toHaveBeenCalledTimes(1);
    expect(botaoSalvar().disabled).toBe(true);

    falhar(new Error('database is locked'));
    expect(await screen.findByText('database is locked')).toBeTruthy();
    await waitFor(() => expect(botaoSalvar().disabled).toBe(false));
    expect(navegar).not.toHaveBeenCalled();
    expect(observacao().value).toBe('Entrega sábado. Portão azul.');
    expect(screen.getByDisplayValue('Caixa')).toBeTruthy();
    expect(await primeiro('SELECT venda_id FROM orcamentos WHERE id = $1', [orcamentoId])).toEqual({ venda_id: null });

    // Two submits before the disabled button is drawn again (Enter, then a click) still save once.
    const formulario = botaoSalvar().closest('form')!;
    fireEvent.submit(formulario);
    fireEvent.submit(formulario);
    await waitFor(() => expect(navegar).toHaveBeenCalledTimes(1));
    expect(salvarVenda).toHaveBeenCalledTimes(2);
    expect(await consulta('SELECT id FROM vendas WHERE orcamento_id = $1', [orcamentoId])).toHaveLength(1);
  });

  it.each([
    ['the count', /^Parcelas/, '2.0', AVISO_PARCELAS],
    ['the count', /^Parcelas/, '1e1', AVISO_PARCELAS],
    ['the down payment', /^Entrada \(paga no ato\)/, '10,001', AVISO_VALOR_INVALIDO],
    ['the down payment', /^Entrada \(paga no ato\)/, '1.000', AVISO_VALOR_INVALIDO],
    ['an item\'s unit value', /^Valor unitário$/, '10,005', AVISO_VALOR_INVALIDO],
  ])('%s typed as %s %j is refused with its notice and nothing is saved', async (_campo, rotulo, digitado, aviso) => {
    const clienteId = await novoCliente(`Recusa ${digitado}`);
    const orcamentoId = await novoOrcamento(clienteId);
    const { navegar, usuario } = abrir({ orcamentoId });
    await waitFor(() => expect(observacao().value).toBe('Entrega sábado.'));
    await usuario.click(screen.getByRole('button', { name: 'Parcelado' }));
    await usuario.clear(screen.getByLabelText(rotulo));
    await usuario.type(screen.getByLabelText(rotulo), digitado);

    await usuario.click(botaoSalvar());
    expect(texto(await screen.findByRole('alert'))).toBe(aviso);
    expect(screen.getAllByRole('alert')).toHaveLength(1);
    expect(salvarVenda).not.toHaveBeenCalled();
    expect(navegar).not.toHaveBeenCalled();
    expect(await primeiro('SELECT venda_id FROM orcamentos WHERE id = $1', [orcamentoId])).toEqual({ venda_id: null });
  });

  it('shows no plan while "1º vencimento" is empty, and the plan again once it has a date', async () => {
    const orcamentoId = await novoOrcamento(await novoCliente('Sem vencimento'));
    const { usuario } = abrir({ orcamentoId });
    await waitFor(() => expect(observacao().value).toBe('Entrega sábado.'));
    await usuario.click(screen.getByRole('button', { name: 'Parcelado' }));
    const vencimento = screen.getByLabelText('1º vencimento') as HTMLInputElement;
    await digitarData(usuario, vencimento, '');
    const resumo = screen.getByText('Resumo').closest('.cartao')!;
    expect(texto(resumo)).not.toMatch(/Vence em|NaN|Parcela/);

    await digitarData(usuario, vencimento, '30042024');
    expect(texto(resumo)).toContain('Parcela 1/2Vence em 30/04/2024');
    expect(texto(resumo)).toContain('Parcela 2/2Vence em 30/05/2024');
  });
});
