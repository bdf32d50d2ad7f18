// @vitest-environment jsdom
// The quote form against the real SQL bridge: its three saves, their checks, and
// the documents it offers.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, fireEvent, screen, waitFor } from '@testing-library/react';
import { consulta, executar, lerItens, lerOrcamento, nativo } from '../../data/banco';
import { AVISO_VALOR_INVALIDO, formatarData, hoje } from '../../data/formatos';
import { digitarData } from '../../testes/digitarData';
import { montarTela } from '../../testes/montarTela';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { novaEmpresa, novoCliente } from '../../testes/vendas';
import { FormularioOrcamento } from './FormularioOrcamento';
import { salvarOrcamento } from '../../cadastros/orcamentos';

configure({ asyncUtilTimeout: 5000 });

// Counted, so a second save started by a double click shows at once.
vi.mock('../../cadastros/orcamentos', async (original) => {
  const modulo = await original<typeof import('../../cadastros/orcamentos')>();
  return { ...modulo, salvarOrcamento: vi.fn(modulo.salvarOrcamento) };
});

let servidor: ServidorDeTeste;
let ana: number;

beforeAll(async () => {
  servidor = await iniciarServidor();
  await novaEmpresa();
});
afterAll(() => servidor.parar());
beforeEach(async () => {
  await executar('DELETE FROM itens_orcamento');
  await executar('DELETE FROM orcamentos');
  await executar('DELETE FROM clientes');
  ana = await novoCliente('Ana Souza');
  vi.mocked(salvarOrcamento).mockClear();
});
afterEach(cleanup);

const botao = (nome: string) => screen.getByRole('button', { name: nome }) as HTMLButtonElement;
const campoData = () => screen.getByLabelText('Data') as HTMLInputElement;
const campoDias = () => screen.getByLabelText(/^Validade \(dias\)/) as HTMLInputElement;
const seletor = () => screen.getByLabelText('Cliente') as HTMLSelectElement;
const observacao = () => screen.getByLabelText(/^Observações/) as HTMLTextAreaElement;
const SAVES = ['Salvar', 'Salvar e gerar venda', 'Salvar e imprimir'] as const;

function abrir(id?: number) {
  return montarTela(FormularioOrcamento, { pagina: 'orcamento-form', id });
}

async function escolherAna(usuario: ReturnType<typeof abrir>['usuario']) {
  await waitFor(() => expect([...seletor().options].map((o) => o.text)).toContain('Ana Souza'));
  await usuario.selectOptions(seletor(), 'Ana Souza');
}

async function adicionarItem(usuario: ReturnType<typeof abrir>['usuario'], descricao: string, valor: string) {
  await usuario.type(screen.getByLabelText('Descrição do novo item'), descricao);
  await usuario.type(screen.getByLabelText('Valor unitário do novo item'), `${valor}{Enter}`);
}

async function orcamentoGravado(observacaoTexto = 'Garantia de 90 dias') {
  const id = await salvarOrcamento({
    cliente_id: ana,
    data_orcamento: '2024-05-01',
    validade_dias: 15,
    observacao: observacaoTexto,
    itens: [{ quantidade: 2, descricao: 'Troca de óleo', valor_unitario: 80, subtotal: 160 }],
  });
  vi.mocked(salvarOrcamento).mockClear();
  return id;
}

describe('new quote', () => {
  it('starts empty for today with 15 days, and "Salvar" stores it and goes back to the list', async () => {
    const { usuario, navegar } = abrir();
    expect(screen.getByRole('heading', { name: 'Novo orçamento' })).toBeTruthy();
    expect(campoData().value).toBe(formatarData(hoje()));
    expect(campoDias().value).toBe('15');
    expect(screen.queryByRole('button', { name: 'PDF' })).toBeNull();
    await escolherAna(usuario);
    await digitarData(usuario, campoData(), '01052024');
    await adicionarItem(usuario, 'Parafuso', '0,05');
    await usuario.clear(screen.getByLabelText('Quantidade'));
    await usuario.type(screen.getByLabelText('Quantidade'), '1,5');
    await adicionarItem(usuario, 'Mão de obra', '120');
    await usuario.type(observacao(), 'Prazo: 5 dias');
    await usuario.click(botao('Salvar'));

    await waitFor(() => expect(navegar).toHaveBeenCalledWith({ pagina: 'orcamentos' }));
    expect(screen.getByRole('status').textContent).toBe('Orçamento salvo.');
    const [{ id }] = await consulta<{ id: number }>('SELECT id FROM orcamentos');
    expect(await lerOrcamento(id)).toMatchObject({
      cliente_id: ana,
      data_orcamento: '2024-05-01',
      validade_dias: 15,
      total: 120.08,
      observacao: 'Prazo: 5 dias',
      venda_id: null,
    });
    expect((await lerItens('itens_orcamento', id)).map((i) => [i.quantidade, i.descricao, i.subtotal])).toEqual([
      [1.5, 'Parafuso', 0.08],
      [1, 'Mão de obra', 120],
    ]);
  });

  it('the days never go below 1 and the hint follows what is typed', async () => {
    const { usuario } = abrir();
    await digitarData(usuario, campoData(), '1/5/2024');
    const dica = () => campoDias().closest('label')!.textContent;
    expect(dica()).toContain('Válido até 16/05/2024');
    for (const [digitado, mostrado, ate] of [
      ['', '1', '02/05/2024'],
      ['0', '1', '02/05/2024'],
      ['-4', '1', '02/05/2024'],
      ['30', '30', '31/05/2024'],
    ]) {
      fireEvent.change(campoDias(), { target: { value: digitado } });
      expect([campoDias().value, dica()]).toEqual([mostrado, `Validade (dias)Válido até ${ate}`]);
    }
    await usuario.clear(campoDias());
    expect(campoDias().value).toBe('1');
    await digitarData(usuario, campoData(), '');
    expect(dica()).toContain('Válido até —');
  });

  it('"Salvar e gerar venda" stores the quote and opens a sale form from it; the quote is not yet converted', async () => {
    const { usuario, navegar } = abrir();
    await escolherAna(usuario);
    await adicionarItem(usuario, 'Corte', '30');
    await usuario.click(botao('Salvar e gerar venda'));
    await waitFor(() => expect(navegar).toHaveBeenCalledTimes(1));
    const [{ id, venda_id }] = await consulta<{ id: number; venda_id: number | null }>(
      'SELECT id, venda_id FROM orcamentos',
    );
    expect(navegar).toHaveBeenCalledWith({ pagina: 'venda-form', orcamentoId: id });
    expect(venda_id).toBeNull();
  });

  it('"Salvar e imprimir" stores the quote, opens its document and goes back to the list', async () => {
    const { usuario, navegar } = abrir();
    await escolherAna(usuario);
    await adicionarItem(usuario, 'Corte', '30');
    const antes = (await servidor.chamadasShell()).length;
    await usuario.click(botao('Salvar e imprimir'));
    await waitFor(() => expect(navegar).toHaveBeenCalledWith({ pagina: 'orcamentos' }));
    const [{ id }] = await consulta<{ id: number }>('SELECT id FROM orcamentos');
    const chamadas = (await servidor.chamadasShell()).slice(antes) as { op: string; caminho: string }[];
    expect(chamadas.map((c) => [c.op, basename(c.caminho)])).toEqual([
      ['abrir_arquivo', `Orcamento_${String(id).padStart(6, '0')}_Ana_Souza.pdf`],
    ]);
  });

  it('a document that cannot be written shows the error, keeps the quote saved, and the next save updates it', async () => {
    const pasta = await nativo.pastaDocumentos('Orcamentos');
    rmSync(pasta, { recursive: true });
    writeFileSync(pasta, 'um arquivo onde deveria estar a pasta');
    try {
      const { usuario, navegar } = abrir();
      await escolherAna(usuario);
      await adicionarItem(usuario, 'Corte', '30');
      await usuario.click(botao('Salvar e imprimir'));
      const aviso = (await screen.findByRole('alert')).textContent!;
      expect(aviso).toMatch(/\(os error \d+\)$/);
      expect(navegar).not.toHaveBeenCalled();
      const [{ id }] = await consulta<{ id: number }>('SELECT id FROM orcamentos');
      expect(screen.getByRole('heading', { name: `Editar orçamento nº ${id}` })).toBeTruthy();
      await waitFor(async () => expect(await servidor.lerLog()).toContain(`erro mostrado ao usuário: ${aviso}`));

      await usuario.type(observacao(), 'segunda vez');
      await usuario.click(botao('Salvar'));
      await waitFor(() => expect(navegar).toHaveBeenCalledWith({ pagina: 'orcamentos' }));
      expect(await consulta('SELECT id, observacao FROM orcamentos')).toEqual([{ id, observacao: 'segunda vez' }]);
    } finally {
      rmSync(pasta);
      mkdirSync(pasta);
    }
  });

  it('a double click stores one quote, and the saves are disabled while it runs', async () => {
    let liberar = () => {};
    const original = vi.mocked(salvarOrcamento).getMockImplementation()!;
    vi.mocked(salvarOrcamento).mockImplementationOnce(async (...argumentos) => {
      await new Promise<void>((pronto) => (liberar = pronto));
      return original(...argumentos);
    });
    const { usuario, navegar } = abrir();
    await escolherAna(usuario);
    await adicionarItem(usuario, 'Corte', '30');
    fireEvent.click(botao('Salvar'));
    fireEvent.click(botao('Salvar'));
    fireEvent.click(botao('Salvar e imprimir'));
    expect(salvarOrcamento).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(SAVES.map((nome) => botao(nome).disabled)).toEqual([true, true, true]));
    liberar();
    await waitFor(() => expect(navegar).toHaveBeenCalledTimes(1));
    expect(await consulta('SELECT id FROM orcamentos')).toHaveLength(1);
    expect(SAVES.map((nome) => botao(nome).disabled)).toEqual([false, false, false]);
  });
});

describe('what each save refuses', () => {
  const tentarSalvar = async (nome: (typeof SAVES)[number]) => {
    // Listened to on the form, so a refusal of any of its fields is seen.
    const recusados: string[] = [];
    document.querySelector('form')!.addEventListener(
      'invalid',
      (evento) => {
        const alvo = evento.target as HTMLInputElement;
        recusados.push(alvo.getAttribute('aria-label') ?? alvo.closest('label')?.querySelector('.rotulo')?.textContent ?? alvo.type);
      },
      true,
    );
    fireEvent.click(botao(nome));
    await new Promise((pronto) => setTimeout(pronto, 50));
    return recusados;
  };

  it.each([
    ['Salvar', 'no client', [], ['Cliente']],
    ['Salvar e gerar venda', 'no client', ['Selecione o cliente.'], []],
    ['Salvar e imprimir', 'no client', ['Selecione o cliente.'], []],
    ['Salvar', 'no items', ['Adicione pelo menos um item.'], []],
    ['Salvar e gerar venda', 'no items', ['Adicione pelo menos um item.'], []],
    ['Salvar e imprimir', 'no items', ['Adicione pelo menos um item.'], []],
    ['Salvar', 'no date', [], ['Data']],
    ['Salvar e gerar venda', 'no date', [], ['Data']],
    ['Salvar e imprimir', 'no date', [], ['Data']],
    ['Salvar', 'a price that is no amount', [AVISO_VALOR_INVALIDO], ['Valor unitário']],
    ['Salvar e gerar venda', 'a price that is no amount', [AVISO_VALOR_INVALIDO], ['Valor unitário']],
    ['Salvar e imprimir', 'a price that is no amount', [AVISO_VALOR_INVALIDO], ['Valor unitário']],
  ] as const)('"%s" with %s: notices %j, fields refused %j, nothing stored', async (nome, falta, avisos, campos) => {
    const { usuario, navegar } = abrir();
    if (falta !== 'no client') await escolherAna(usuario);
    if (falta !== 'no items') await adicionarItem(usuario, 'Corte', '30');
    if (falta === 'no date') await digitarData(usuario, campoData(), '');
    if (falta === 'a price that is no amount') {
      await usuario.clear(screen.getByLabelText('Valor unitário'));
      await usuario.type(screen.getByLabelText('Valor unitário'), '30,001');
    }
    expect(await tentarSalvar(nome)).toEqual(campos);
    expect(screen.queryAllByRole('alert').map((a) => a.textContent)).toEqual(avisos);
    expect(salvarOrcamento).not.toHaveBeenCalled();
    expect(navegar).not.toHaveBeenCalled();
    expect(await consulta('SELECT id FROM orcamentos')).toEqual([]);
    const log = await servidor.lerLog();
    for (const aviso of avisos) expect(log).not.toContain(aviso);
  });
});

describe('editing a quote', () => {
  it('shows the stored quote and "Salvar" changes only it', async () => {
    const id = await orcamentoGravado();
    const { usuario, navegar } = abrir(id);
    expect(screen.getByRole('heading', { name: `Editar orçamento nº ${id}` })).toBeTruthy();
    await waitFor(() => expect(observacao().value).toBe('Garantia de 90 dias'));
    expect([seletor().value, campoData().value, campoDias().value]).toEqual([String(ana), '01/05/2024', '15']);
    expect((screen.getByLabelText('Descrição') as HTMLInputElement).value).toBe('Troca de óleo');
    fireEvent.change(campoDias(), { target: { value: '7' } });
    await usuario.type(screen.getByLabelText('Descrição'), '{Enter}');
    await waitFor(() => expect(navegar).toHaveBeenCalledWith({ pagina: 'orcamentos' }));
    expect(await consulta('SELECT id, validade_dias, total FROM orcamentos')).toEqual([
      { id, validade_dias: 7, total: 160 },
    ]);
  });

  it('"PDF" saves the document of the stored quote, not the changes on screen; a cancelled dialog shows nothing', async () => {
    const id = await orcamentoGravado('Garantia de 90 dias');
    const { usuario } = abrir(id);
    await waitFor(() => expect(observacao().value).toBe('Garantia de 90 dias'));
    await usuario.clear(observacao());
    await usuario.type(observacao(), 'Texto ainda não salvo');

    await servidor.responderDialogo(null);
    await usuario.click(botao('PDF'));
    const destino = join(servidor.documentos, `pdf-${id}.pdf`);
    await servidor.responderDialogo(destino);
    await usuario.click(botao('PDF'));
    await waitFor(() => expect(existsSync(destino)).toBe(true));
    const texto = execFileSync('pdftotext', [destino, '-'], { encoding: 'utf8' });
    expect(texto).toContain('Garantia de 90 dias');
    expect(texto).not.toContain('Texto ainda não salvo');
    expect(screen.queryAllByRole('alert')).toEqual([]);
    expect(screen.queryAllByRole('status')).toEqual([]);
    expect((await lerOrcamento(id))?.observacao).toBe('Garantia de 90 dias');
  });

  it('a converted quote says so, offers no sale, and saving keeps its sale', async () => {
    const id = await orcamentoGravado();
    await executar('UPDATE orcamentos SET venda_id = 42 WHERE id = $1', [id]);
    const { usuario, navegar } = abrir(id);
    expect(await screen.findByText('Já convertido na venda nº 42')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Salvar e gerar venda' })).toBeNull();
    await usuario.click(botao('Salvar'));
    await waitFor(() => expect(navegar).toHaveBeenCalledWith({ pagina: 'orcamentos' }));
    expect((await lerOrcamento(id))?.venda_id).toBe(42);
  });

  it('a quote that no longer exists leaves the defaults under its number', async () => {
    abrir(999);
    expect(screen.getByRole('heading', { name: 'Editar orçamento nº 999' })).toBeTruthy();
    await waitFor(() => expect([...seletor().options].map((o) => o.text)).toContain('Ana Souza'));
    expect([seletor().value, campoData().value, campoDias().value, observacao().value]).toEqual(['', formatarData(hoje()), '15', '']);
    expect(screen.queryByText(/Já convertido/)).toBeNull();
    expect(screen.getAllByRole('row')).toHaveLength(2);
  });
});
