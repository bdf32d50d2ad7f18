// @vitest-environment jsdom
// The revenue page on the real SQL bridge, judged on 2025-03-14.
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, screen, waitFor } from '@testing-library/react';
import { digitarData } from '../../testes/digitarData';
import { esperarLinha } from '../../testes/log';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { PaginaFaturamento } from './PaginaFaturamento';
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

const MARCO = [
  ['12/03/2025', 'Casa Verde', 'Venda nº 17 · parcela 4 · Pix', '+ R$ 120,00'],
  ['10/03/2025', 'Bruno', 'Venda nº 7 · parcela 1 · Dinheiro', '+ R$ 100,00'],
  ['09/03/2025', 'Casa Verde', 'Venda nº 17 · parcela 3 (parcial)', '+ R$ 50,00'],
  ['08/03/2025', 'Gráfica "Rápida"', 'Despesa nº 2 · Cartões; cores', '\u2212 R$ 80,50'],
  ['07/03/2025', 'Casa Verde', 'Venda nº 17 · parcela 1 (parcial) · Dinheiro', '+ R$ 50,00'],
  ['06/03/2025', 'Ana "Aninha" Souza', 'Pagamento de 2 parcelas · Pix', '+ R$ 200,00'],
  ['05/03/2025', 'Ana "Aninha" Souza', 'Venda nº 12 · parcela 2, 3 · Pix', '+ R$ 200,00'],
];

function totais() {
  return ['Entradas', 'Saídas', 'Saldo'].map((rotulo) => indicador(rotulo).valor);
}

function pedidosDeSalvar() {
  return gravacao.pedidos.filter((p) => p.tipo === 'dialogo' && p.op === 'salvar');
}

describe('PaginaFaturamento', () => {
  it('opens on this month, newest first, with its totals; the kind filter narrows the list only', async () => {
    const { usuario } = montarPagina(PaginaFaturamento);
    await waitFor(() => expect(linhasDaTabela()).toEqual(MARCO));
    expect(screen.getByLabelText<HTMLSelectElement>('Período').selectedOptions[0].text).toBe('Este mês');
    expect(totais()).toEqual(['R$ 720,00', 'R$ 80,50', 'R$ 639,50']);
    expect(indicador('Saldo').elemento.className).toContain('text-slate-900');

    await usuario.click(screen.getByRole('radio', { name: 'Saídas' }));
    await waitFor(() => expect(linhasDaTabela()).toEqual([MARCO[3]]));
    expect(screen.getByRole('radio', { name: 'Saídas' }).getAttribute('aria-checked')).toBe('true');
    expect(totais()).toEqual(['R$ 720,00', 'R$ 80,50', 'R$ 639,50']);

    // The export holds the whole period whatever the kind shown.
    const pasta = join(servidor.documentos, 'faturamento');
    mkdirSync(pasta, { recursive: true });
    const destino = join(pasta, 'marco.csv');
    await servidor.responderDialogo(destino);
    await usuario.click(screen.getByRole('button', { name: 'Exportar planilha' }));
    await waitFor(() => expect(existsSync(destino)).toBe(true));
    expect(readFileSync(destino, 'utf8').split('\r\n')).toHaveLength(1 + MARCO.length);
    expect(pedidosDeSalvar().at(-1)).toMatchObject({
      nome: 'faturamento_2025-03-01_2025-03-31.csv',
      filtros: [{ nome: 'Planilha CSV', extensoes: ['csv'] }],
    });
    expect(screen.queryByRole('status')).toBeNull();

    await usuario.click(screen.getByRole('radio', { name: 'Entradas' }));
    await waitFor(() => expect(linhasDaTabela()).toEqual(MARCO.filter((_, i) => i !== 3)));
  });

  it('last month holds only its expense, and a negative balance shows red', async () => {
    const { usuario } = montarPagina(PaginaFaturamento);
    await waitFor(() => expect(linhasDaTabela()).toHaveLength(MARCO.length));
    await usuario.selectOptions(screen.getByLabelText('Período'), 'Mês anterior');
    await waitFor(() =>
      expect(linhasDaTabela()).toEqual([['15/02/2025', 'Papelaria Central', 'Despesa nº 1', '\u2212 R$ 35,00']]),
    );
    expect(totais()).toEqual(['R$ 0,00', 'R$ 35,00', '-R$ 35,00']);
    expect(indicador('Saldo').elemento.className).toContain('text-red-700');
  });

  it('a period without movements shows the empty state and no export; "Todo o período" exports under its whole range', async () => {
    const { usuario } = montarPagina(PaginaFaturamento);
    await waitFor(() => expect(linhasDaTabela()).toHaveLength(MARCO.length));
    const exportar = screen.getByRole<HTMLButtonElement>('button', { name: 'Exportar planilha' });

    // "Personalizado" keeps the month; a start after the end is an empty report, not an error.
    await usuario.selectOptions(screen.getByLabelText('Período'), 'Personalizado');
    expect(screen.getByLabelText<HTMLInputElement>('De').value).toBe('01/03/2025');
    expect(screen.getByLabelText<HTMLInputElement>('Até').value).toBe('31/03/2025');
    await digitarData(usuario, screen.getByLabelText('De'), '01/04/2025');
    await screen.findByText('Nenhuma movimentação no período.');
    expect(totais()).toEqual(['R$ 0,00', 'R$ 0,00', 'R$ 0,00']);
    expect(exportar.disabled).toBe(true);
    expect(screen.queryByRole('alert')).toBeNull();

    // Only money in on that day: nothing passes "Saídas", but the period has movements to export.
    await digitarData(usuario, screen.getByLabelText('De'), '12032025');
    await digitarData(usuario, screen.getByLabelText('Até'), '12/3/2025');
    await waitFor(() => expect(linhasDaTabela()).toEqual([MARCO[0]]));
    await usuario.click(screen.getByRole('radio', { name: 'Saídas' }));
    await screen.findByText('Nenhuma movimentação no período.');
    expect(exportar.disabled).toBe(false);

    await usuario.selectOptions(screen.getByLabelText('Período'), 'Todo o período');
    await usuario.click(screen.getByRole('radio', { name: 'Tudo' }));
    await waitFor(() => expect(linhasDaTabela()).toHaveLength(MARCO.length + 1));
    const antes = pedidosDeSalvar().length;
    await servidor.responderDialogo(null);
    await usuario.click(exportar);
    await waitFor(() => expect(pedidosDeSalvar()).toHaveLength(antes + 1));
    expect(pedidosDeSalvar().at(-1)).toMatchObject({ nome: 'faturamento_0000-01-01_9999-12-31.csv' });
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a row opens the sale a receipt paid, or the expense', async () => {
    const { usuario, navegar } = montarPagina(PaginaFaturamento);
    await screen.findByText('Pagamento de 2 parcelas · Pix');
    await usuario.click(screen.getByText('Pagamento de 2 parcelas · Pix'));
    await usuario.click(screen.getByText('Gráfica "Rápida"'));
    expect(navegar.mock.calls).toEqual([[{ pagina: 'venda', id: 12 }], [{ pagina: 'despesa-form', id: 2 }]]);
  });

  it('a destination that cannot be written is reported in the system\'s words, as other saves are', async () => {
    const { usuario } = montarPagina(PaginaFaturamento);
    await waitFor(() => expect(linhasDaTabela()).toHaveLength(MARCO.length));
    const pasta = join(servidor.documentos, 'uma pasta');
    mkdirSync(pasta, { recursive: true });
    await servidor.responderDialogo(pasta);
    await usuario.click(screen.getByRole('button', { name: 'Exportar planilha' }));
    const aviso = await screen.findByRole('alert');
    expect(aviso.textContent).toMatch(/^(?!Erro: ).+ \(os error \d+\)$/);
    await esperarLinha(servidor, `erro mostrado ao usuário: ${aviso.textContent}`);
  });
});
