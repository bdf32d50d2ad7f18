// @vitest-environment jsdom
// The expenses list and the expense form against the real SQL bridge.
import { basename } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { consulta, executar, lerDespesa, lerItens } from '../../data/banco';
import { AVISO_VALOR_INVALIDO, formatarData, hoje } from '../../data/formatos';
import { digitarData } from '../../testes/digitarData';
import type { Item } from '../../data/tipos';
import { montarTela } from '../../testes/montarTela';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { novaEmpresa } from '../../testes/vendas';
import { salvarDespesa } from '../../cadastros/despesas';
import { FormularioDespesa } from './FormularioDespesa';
import { PaginaDespesas } from './PaginaDespesas';

configure({ asyncUtilTimeout: 5000 });

// Counted, so a second save started by a double click shows at once.
vi.mock('../../cadastros/despesas', async (original) => {
  const modulo = await original<typeof import('../../cadastros/despesas')>();
  return { ...modulo, salvarDespesa: vi.fn(modulo.salvarDespesa) };
});

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
  await novaEmpresa();
});
afterAll(() => servidor.parar());
beforeEach(async () => {
  await executar('DELETE FROM itens_despesa');
  await executar('DELETE FROM despesas');
});
afterEach(cleanup);

const texto = (elemento: Element) => (elemento.textContent ?? '').replace(/\u00a0/g, ' ');
const item = (quantidade: number, descricao: string, valor_unitario: number): Item => ({
  quantidade,
  descricao,
  valor_unitario,
  subtotal: Math.round(quantidade * valor_unitario * 100) / 100,
});
const gravar = (fornecedor: string, data: string, itens: Item[], observacao = '') =>
  salvarDespesa({ fornecedor, data, observacao, itens });

const linhas = () =>
  screen
    .getAllByRole('row')
    .slice(1)
    .map((linha) => within(linha).getAllByRole('cell').slice(0, 5).map(texto));

describe('PaginaDespesas', () => {
  it('lists newest first with count and sum, filters by dates, deletes after confirming', async () => {
    const papelaria = await gravar('Papelaria Central', '2024-05-10', [item(2, 'Caneta', 2.5)], 'Pago no Pix');
    const posto = await gravar('Posto', '2024-05-12', [item(1, 'Gasolina', 200)]);
    const grafica = await gravar('Gráfica', '2024-05-13', [item(100, 'Cartão', 0.5)]);
    const { usuario, navegar } = montarTela(PaginaDespesas, { pagina: 'despesas' });
    const subtitulo = () => texto(screen.getByRole('heading', { name: 'Despesas' }).parentElement!);
    await waitFor(() => expect(subtitulo()).toBe('Despesas3 lançamento(s) · R$ 255,00'));
    expect(linhas()).toEqual([
      [String(grafica), '13/05/2024', 'Gráfica', '—', 'R$ 50,00'],
      [String(posto), '12/05/2024', 'Posto', '—', 'R$ 200,00'],
      [String(papelaria), '10/05/2024', 'Papelaria Central', 'Pago no Pix', 'R$ 5,00'],
    ]);

    await digitarData(usuario, screen.getByLabelText('De'), '12/05/2024');
    await digitarData(usuario, screen.getByLabelText('Até'), '12052024');
    await waitFor(() => expect(linhas().map((l) => l[2])).toEqual(['Posto']));
    await digitarData(usuario, screen.getByLabelText('Até'), '');
    await waitFor(() => expect(linhas().map((l) => l[2])).toEqual(['Gráfica', 'Posto']));

    await usuario.click(within(screen.getAllByRole('row')[2]).getByRole('button', { name: 'Excluir' }));
    const pergunta = screen.getByRole('dialog', { name: 'Excluir despesa' });
    expect(texto(pergunta)).toContain('Excluir a despesa de Posto (R$ 200,00)?');
    await usuario.click(within(pergunta).getByRole('button', { name: 'Excluir' }));
    await waitFor(() => expect(linhas().map((l) => l[2])).toEqual(['Gráfica']));
    expect(subtitulo()).toBe('Despesas1 lançamento(s) · R$ 50,00');
    expect(screen.getByRole('status').textContent).toBe('Despesa excluída.');
    expect(await consulta('SELECT id FROM itens_despesa WHERE despesa_id = $1', [posto])).toEqual([]);

    await usuario.click(within(screen.getAllByRole('row')[1]).getByRole('button', { name: 'Editar' }));
    await usuario.click(screen.getByRole('button', { name: 'Nova despesa' }));
    expect(navegar.mock.calls).toEqual([[{ pagina: 'despesa-form', id: grafica }], [{ pagina: 'despesa-form' }]]);
  });

  it('the number of an expense finds nothing; the empty state offers a new one', async () => {
    const id = await gravar('Mercado', '2024-05-10', [item(1, 'Café', 20)]);
    const { usuario, navegar } = montarTela(PaginaDespesas, { pagina: 'despesas' });
    await screen.findByText('Mercado');
    await usuario.type(screen.getByPlaceholderText('Fornecedor, item ou observação…'), String(id));
    expect(await screen.findByText('Nenhuma despesa encontrada.')).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: 'Lançar despesa' }));
    expect(navegar).toHaveBeenCalledWith({ pagina: 'despesa-form' });
  });

  it('"Imprimir" opens the expense sheet', async () => {
    const id = await gravar('Papelaria Central', '2024-05-10', [item(1, 'Papel', 30)]);
    const { usuario } = montarTela(PaginaDespesas, { pagina: 'despesas' });
    await screen.findByText('Papelaria Central');
    const antes = (await servidor.chamadasShell()).length;
    await usuario.click(screen.getByRole('button', { name: 'Imprimir' }));
    await waitFor(async () => expect((await servidor.chamadasShell()).length).toBe(antes + 1));
    const [chamada] = (await servidor.chamadasShell()).slice(antes) as { op: string; caminho: string }[];
    expect([chamada.op, basename(chamada.caminho)]).toEqual([
      'abrir_arquivo',
      `Despesa_${String(id).padStart(6, '0')}_Papelaria_Central.pdf`,
    ]);
  });
});

describe('FormularioDespesa', () => {
  const fornecedor = () => screen.getByLabelText('Fornecedor *') as HTMLInputElement;
  const abrir = (id?: number) => montarTela(FormularioDespesa, { pagina: 'despesa-form', id });
  const opcoes = (campo: HTMLInputElement) =>
    [...document.getElementById(campo.getAttribute('list')!)!.querySelectorAll('option')].map((o) => o.value);

  it('starts on the supplier with today, suggests suppliers and expense items, and stores three items', async () => {
    await gravar('  Mercado São Jorge ', '2024-05-01', [item(1, 'Café', 20), item(1, 'Açúcar', 5)]);
    await gravar('Atacadão', '2024-05-02', [item(1, 'Café', 18)]);
    const { usuario, navegar } = abrir();
    expect(screen.getByRole('heading', { name: 'Nova despesa' })).toBeTruthy();
    expect(document.activeElement).toBe(fornecedor());
    expect((screen.getByLabelText('Data *') as HTMLInputElement).value).toBe(formatarData(hoje()));
    await waitFor(() => expect(opcoes(fornecedor())).toEqual(['Atacadão', 'Mercado São Jorge']));
    const entrada = screen.getByLabelText('Descrição do novo item') as HTMLInputElement;
    await waitFor(() => expect(opcoes(entrada)).toEqual(['Café', 'Açúcar']));

    await usuario.type(fornecedor(), '  Papelaria Central  ');
    await digitarData(usuario, screen.getByLabelText('Data *'), '20/05/2024');
    for (const [descricao, valor] of [['Papel A4', '24,90'], ['Caneta', '2,50'], ['Grampos', '7']]) {
      await usuario.type(entrada, descricao);
      await usuario.type(screen.getByLabelText('Valor unitário do novo item'), `${valor}{Enter}`);
    }
    await usuario.type(screen.getByLabelText('Observação'), 'Nota 123');
    await usuario.type(fornecedor(), '{Enter}');

    await waitFor(() => expect(navegar).toHaveBeenCalledWith({ pagina: 'despesas' }));
    expect(screen.getByRole('status').textContent).toBe('Despesa salva.');
    const [{ id }] = await consulta<{ id: number }>("SELECT id FROM despesas WHERE fornecedor = 'Papelaria Central'");
    expect(await lerDespesa(id)).toMatchObject({ data: '2024-05-20', total: 34.4, observacao: 'Nota 123' });
    expect((await lerItens('itens_despesa', id)).map((i) => i.descricao)).toEqual(['Papel A4', 'Caneta', 'Grampos']);
  });

  beforeEach(() => {
    vi.mocked(salvarDespesa).mockClear();
  });

  it.each([
    ['a supplier of blanks', '   ', true, 'Informe o fornecedor.'],
    ['no items', 'Mercado', false, 'Adicione pelo menos um item.'],
  ])('%s is refused with its notice, unlogged, nothing stored', async (_, nome, comItem, aviso) => {
    const { usuario, navegar } = abrir();
    await usuario.type(fornecedor(), nome);
    if (comItem) {
      await usuario.type(screen.getByLabelText('Descrição do novo item'), 'Café');
      await usuario.type(screen.getByLabelText('Valor unitário do novo item'), '20{Enter}');
    }
    await usuario.click(screen.getByRole('button', { name: 'Salvar despesa' }));
    expect((await screen.findByRole('alert')).textContent).toBe(aviso);
    expect(navegar).not.toHaveBeenCalled();
    expect(salvarDespesa).not.toHaveBeenCalled();
    expect(await servidor.lerLog()).not.toContain(aviso);
  });

  it('an item price that is no amount is refused with its notice, kept as typed, nothing stored', async () => {
    const { usuario, navegar } = abrir();
    await usuario.type(fornecedor(), 'Mercado');
    await usuario.type(screen.getByLabelText('Descrição do novo item'), 'Café');
    await usuario.type(screen.getByLabelText('Valor unitário do novo item'), '20{Enter}');
    const preco = screen.getByLabelText('Valor unitário') as HTMLInputElement;
    await usuario.clear(preco);
    await usuario.type(preco, '19,999');
    await usuario.click(screen.getByRole('button', { name: 'Salvar despesa' }));
    expect((await screen.findByRole('alert')).textContent).toBe(AVISO_VALOR_INVALIDO);
    expect(preco.value).toBe('19,999');
    expect(navegar).not.toHaveBeenCalled();
    expect(salvarDespesa).not.toHaveBeenCalled();
    expect(await consulta('SELECT id FROM despesas')).toEqual([]);
  });

  it('an empty supplier or date is refused by the form itself', async () => {
    const { usuario } = abrir();
    await usuario.click(screen.getByRole('button', { name: 'Salvar despesa' }));
    expect(fornecedor().validity.valueMissing).toBe(true);
    await usuario.type(fornecedor(), 'Mercado');
    await digitarData(usuario, screen.getByLabelText('Data *'), '');
    await usuario.click(screen.getByRole('button', { name: 'Salvar despesa' }));
    expect((screen.getByLabelText('Data *') as HTMLInputElement).validity.valueMissing).toBe(true);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(salvarDespesa).not.toHaveBeenCalled();
  });

  it('edits a stored expense; a double click saves once', async () => {
    const id = await gravar('Mercado', '2024-05-01', [item(1, 'Café', 20)], 'antes');
    vi.mocked(salvarDespesa).mockClear();
    const { usuario, navegar } = abrir(id);
    expect(screen.getByRole('heading', { name: `Editar despesa nº ${id}` })).toBeTruthy();
    await waitFor(() => expect(fornecedor().value).toBe('Mercado'));
    expect((screen.getByLabelText('Observação') as HTMLTextAreaElement).value).toBe('antes');
    await usuario.clear(screen.getByLabelText('Observação'));
    await usuario.type(screen.getByLabelText('Observação'), 'depois');
    fireEvent.click(screen.getByRole('button', { name: 'Salvar despesa' }));
    fireEvent.click(screen.getByRole('button', { name: 'Salvar despesa' }));
    expect(salvarDespesa).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(navegar).toHaveBeenCalledWith({ pagina: 'despesas' }));
    expect(await consulta('SELECT id, observacao, total FROM despesas')).toEqual([{ id, observacao: 'depois', total: 20 }]);
  });

  it('an expense that no longer exists leaves the defaults under its number', async () => {
    abrir(999);
    expect(screen.getByRole('heading', { name: 'Editar despesa nº 999' })).toBeTruthy();
    await new Promise((pronto) => setTimeout(pronto, 300));
    expect([fornecedor().value, (screen.getByLabelText('Data *') as HTMLInputElement).value]).toEqual(['', formatarData(hoje())]);
    expect(screen.getAllByRole('row')).toHaveLength(2);
  });
});
