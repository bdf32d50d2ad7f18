// @vitest-environment jsdom
// The receivables page on the real SQL bridge, judged on 2025-03-14.
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, configure, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { consulta } from '../../data/banco';
import { estornarRecebimento } from '../../sales/recebimentos';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { PaginaParcelas } from './PaginaParcelas';
import { DIA_DA_CARTEIRA, SEMEADURA_MS, semearCarteira } from '../../testes/carteira';
import { fixarDia, gravarPedidos, montarPagina } from '../../testes/pagina';
import { indicador, linhasDaTabela } from '../../testes/tela';

// Every step waits on the real bridge, which a busy machine can slow down a lot.
configure({ asyncUtilTimeout: 10000 });

let servidor: ServidorDeTeste;
let gravacao: ReturnType<typeof gravarPedidos>;

beforeAll(async () => {
  servidor = await iniciarServidor();
  await semearCarteira();
  gravacao = gravarPedidos();
}, SEMEADURA_MS);
afterAll(async () => {
  gravacao?.parar();
  await servidor?.parar();
});
beforeEach(() => fixarDia(DIA_DA_CARTEIRA));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

/** The "Venda" cell of each row shown: sale number, installment and count. */
function vendas(): string[] {
  return linhasDaTabela().map((celulas) => celulas[2]);
}

function totais(): string[] {
  return ['Vencido (falta receber)', 'A vencer (falta receber)', 'Já recebido nestas parcelas'].map(
    (rotulo) => indicador(rotulo).valor,
  );
}

/** The report's reads of rows sent so far (each comes with one of totals), by their search text. */
function leituras(): unknown[] {
  return gravacao.pedidos
    .filter((p) => p.op === 'select' && String(p.query).includes('FROM parcelas_saldo p JOIN vendas v') && String(p.query).includes(' LIMIT '))
    .map((p) => (p.values as unknown[])[2]);
}

const ABERTAS = ['nº 17 · 1/4', 'nº 21 · 1/1', 'nº 17 · 2/4', 'nº 15 · 2/2', 'nº 7 · 2/3', 'nº 17 · 3/4', 'nº 7 · 3/3', 'nº 30 · 1/1'];

describe('PaginaParcelas', () => {
  it('opens on every due date and the open installments, each row as the user reads it', async () => {
    montarPagina(PaginaParcelas);
    await waitFor(() => expect(vendas()).toEqual(ABERTAS));
    expect(screen.getByLabelText<HTMLSelectElement>('Período').selectedOptions[0].text).toBe('Todo o período');
    expect(screen.getByLabelText<HTMLSelectElement>('Situação').selectedOptions[0].text).toBe(
      'Em aberto (a vencer + vencidas)',
    );
    expect(totais()).toEqual(['R$ 160,00', 'R$ 550,00', 'R$ 100,00']);
    expect(linhasDaTabela().slice(0, 3)).toEqual([
      ['14/02/2025', 'Casa Verde', 'nº 17 · 1/4', 'R$ 120,00', 'R$ 50,00', 'R$ 70,00', 'Vencida', 'Receber'],
      ['01/03/2025', 'Mercado da Casa', 'nº 21 · 1/1', 'R$ 90,00', '—', 'R$ 90,00', 'Vencida', 'Receber'],
      ['14/03/2025', 'Casa Verde', 'nº 17 · 2/4', 'R$ 120,00', '—', 'R$ 120,00', 'Pendente', 'Receber'],
    ]);
    expect(linhasDaTabela()[5]).toEqual([
      '14/04/2025',
      'Casa Verde',
      'nº 17 · 3/4',
      'R$ 120,00',
      'R$ 50,00',
      'R$ 70,00',
      'Parcial',
      'Receber',
    ]);
  });

  it.each([
    ['Vencidas', ['nº 17 · 1/4', 'nº 21 · 1/1'], ['R$ 160,00', 'R$ 0,00', 'R$ 50,00']],
    ['A vencer', ['nº 17 · 2/4', 'nº 15 · 2/2', 'nº 7 · 2/3', 'nº 7 · 3/3', 'nº 30 · 1/1'], ['R$ 0,00', 'R$ 480,00', 'R$ 0,00']],
    ['Com pagamento parcial', ['nº 17 · 1/4', 'nº 17 · 3/4'], ['R$ 70,00', 'R$ 70,00', 'R$ 100,00']],
    ['Quitadas', ['nº 12 · 1/3', 'nº 15 · 1/2', 'nº 7 · 1/3', 'nº 12 · 2/3', 'nº 12 · 3/3', 'nº 17 · 4/4'], ['R$ 0,00', 'R$ 0,00', 'R$ 620,00']],
  ])('the filter "%s" lists its rows and totals them', async (rotulo, esperadas, esperados) => {
    const { usuario } = montarPagina(PaginaParcelas);
    await waitFor(() => expect(vendas()).toEqual(ABERTAS));
    await usuario.selectOptions(screen.getByLabelText('Situação'), rotulo);
    await waitFor(() => expect(vendas()).toEqual(esperadas));
    expect(totais()).toEqual(esperados);
  });

  it('"Todas" lists a paid installment with nothing missing, its badge and no "Receber"', async () => {
    const { usuario } = montarPagina(PaginaParcelas);
    await waitFor(() => expect(vendas()).toEqual(ABERTAS));
    await usuario.selectOptions(screen.getByLabelText('Situação'), 'Todas');
    await waitFor(() => expect(vendas()).toHaveLength(14));
    expect(linhasDaTabela()[0]).toEqual([
      '10/02/2025',
      'Ana "Aninha" Souza',
      'nº 12 · 1/3',
      'R$ 100,00',
      'R$ 100,00',
      '—',
      'Pago',
      '',
    ]);
    expect(totais()).toEqual(['R$ 160,00', 'R$ 550,00', 'R$ 720,00']);
  });

  it('typing in the search box reads once, 120 ms after the last key', async () => {
    montarPagina(PaginaParcelas);
    await waitFor(() => expect(vendas()).toEqual(ABERTAS));
    const antes = leituras().length;

    vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'clearTimeout'] });
    vi.setSystemTime(new Date(2025, 2, 14, 12));
    const busca = screen.getByPlaceholderText('Cliente ou nº da venda…');
    for (const texto of ['c', 'ca', 'cas', ' casa ']) {
      act(() => {
        fireEvent.change(busca, { target: { value: texto } });
        vi.advanceTimersByTime(100);
      });
    }
    act(() => vi.advanceTimersByTime(19));
    await act(async () => {});
    expect(leituras()).toHaveLength(antes);
    act(() => vi.advanceTimersByTime(1));
    vi.useRealTimers();
    fixarDia(DIA_DA_CARTEIRA);

    await waitFor(() => expect(vendas()).toEqual(['nº 17 · 1/4', 'nº 21 · 1/1', 'nº 17 · 2/4', 'nº 17 · 3/4']));
    expect(leituras().slice(antes)).toEqual(['casa']);
  });

  it('choosing an aging band narrows the rows and the indicators, reading the rows again but not the sums', async () => {
    const { usuario } = montarPagina(PaginaParcelas);
    await waitFor(() => expect(vendas()).toEqual(ABERTAS));
    const somas = () => gravacao.pedidos.filter((p) => String(p.query).includes('MATERIALIZED')).length;
    const antes = { somas: somas(), linhas: leituras().length };

    await usuario.click(screen.getByRole('button', { name: /Vencidas há 1–30 dias/ }));
    await waitFor(() => expect(vendas()).toEqual(['nº 17 · 1/4', 'nº 21 · 1/1']));
    expect(totais()).toEqual(['R$ 160,00', 'R$ 0,00', 'R$ 50,00']);
    expect(leituras()).toHaveLength(antes.linhas + 1);
    expect(somas()).toBe(antes.somas);
  });

  it('the sale link opens the sale page', async () => {
    const { usuario, navegar } = montarPagina(PaginaParcelas);
    await waitFor(() => expect(vendas()).toEqual(ABERTAS));
    await usuario.click(screen.getByRole('button', { name: 'nº 21 · 1/1' }));
    expect(navegar.mock.calls).toEqual([[{ pagina: 'venda', id: 21 }]]);
  });

  it('exports the rows shown under today’s date, and offers no export when none is shown', async () => {
    const { usuario } = montarPagina(PaginaParcelas);
    await waitFor(() => expect(vendas()).toEqual(ABERTAS));
    await usuario.selectOptions(screen.getByLabelText('Situação'), 'Vencidas');
    await waitFor(() => expect(vendas()).toEqual(['nº 17 · 1/4', 'nº 21 · 1/1']));

    const pasta = join(servidor.documentos, 'parcelas');
    mkdirSync(pasta, { recursive: true });
    const destino = join(pasta, 'vencidas.csv');
    await servidor.responderDialogo(destino);
    const exportar = screen.getByRole<HTMLButtonElement>('button', { name: 'Exportar planilha' });
    await usuario.click(exportar);
    await waitFor(() => expect(existsSync(destino)).toBe(true));
    expect(readFileSync(destino, 'utf8').split('\r\n')).toEqual([
      '\ufeff"Vencimento";"Cliente";"Venda";"Parcela";"Valor";"Pago";"Falta";"Situação";"Quitada em"',
      '"14/02/2025";"Casa Verde";17,00;"1/4";120,00;50,00;70,00;"Vencida";"—"',
      '"01/03/2025";"Mercado da Casa";21,00;"1/1";90,00;0,00;90,00;"Vencida";"—"',
    ]);
    const pedido = gravacao.pedidos.filter((p) => p.tipo === 'dialogo').at(-1);
    expect(pedido).toMatchObject({ op: 'salvar', nome: 'parcelas_2025-03-14.csv' });
    expect(screen.queryByRole('status')).toBeNull();

    await usuario.type(screen.getByPlaceholderText('Cliente ou nº da venda…'), 'Zé');
    await screen.findByText('Nenhuma parcela encontrada.');
    expect(totais()).toEqual(['R$ 0,00', 'R$ 0,00', 'R$ 0,00']);
    expect(exportar.disabled).toBe(true);
  });

  it('"Receber" opens the dialog on the row; cancelling changes nothing, a receipt reloads the list', async () => {
    const { usuario } = montarPagina(PaginaParcelas);
    await waitFor(() => expect(vendas()).toEqual(ABERTAS));
    const recebimentos = async () => (await consulta<{ id: number }>('SELECT id FROM recebimentos ORDER BY id')).map((r) => r.id);
    const antes = await recebimentos();
    const receberNaLinha = async (venda: string) => {
      const linha = screen.getByRole('button', { name: venda }).closest('tr')!;
      await usuario.click(within(linha as HTMLElement).getByRole('button', { name: 'Receber' }));
      return screen.findByRole('dialog', { name: 'Receber parcela 3/4' });
    };

    let dialogo = await receberNaLinha('nº 17 · 3/4');
    expect((within(dialogo).getByLabelText(/^Valor recebido/) as HTMLInputElement).value).toBe('70,00');
    expect((within(dialogo).getByLabelText('Meio de pagamento') as HTMLSelectElement).value).toBe('Dinheiro');
    await usuario.click(within(dialogo).getByRole('button', { name: 'Cancelar' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(await recebimentos()).toEqual(antes);

    dialogo = await receberNaLinha('nº 17 · 3/4');
    await usuario.click(within(dialogo).getByRole('button', { name: 'Confirmar recebimento' }));
    await usuario.click(await screen.findByRole('button', { name: 'Concluir' }));
    try {
      expect(screen.queryByRole('dialog')).toBeNull();
      await waitFor(() => expect(vendas()).toEqual(ABERTAS.filter((v) => v !== 'nº 17 · 3/4')));
      expect(totais()).toEqual(['R$ 160,00', 'R$ 480,00', 'R$ 50,00']);
    } finally {
      for (const id of await recebimentos()) if (!antes.includes(id)) await estornarRecebimento(id);
    }
  });
});
