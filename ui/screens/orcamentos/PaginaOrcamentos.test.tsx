// @vitest-environment jsdom
// The quotes list against the real SQL bridge.
import { basename } from 'node:path';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, configure, screen, waitFor, within } from '@testing-library/react';
import { consulta, executar, nativo } from '../../data/banco';
import { hoje, somarDias } from '../../data/formatos';
import { montarTela } from '../../testes/montarTela';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { novaEmpresa, novoCliente } from '../../testes/vendas';
import { salvarOrcamento } from '../../cadastros/orcamentos';
import { PaginaOrcamentos } from './PaginaOrcamentos';

configure({ asyncUtilTimeout: 5000 });

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
  await novaEmpresa();
});
afterAll(() => servidor.parar());
beforeEach(async () => {
  await executar('DELETE FROM itens_orcamento');
  await executar('DELETE FROM orcamentos');
  await executar('DELETE FROM clientes');
});
afterEach(cleanup);

const texto = (elemento: Element) => (elemento.textContent ?? '').replace(/\u00a0/g, ' ');

async function quote(cliente: number, data: string, total: number, vendaId: number | null = null) {
  const id = await salvarOrcamento({
    cliente_id: cliente,
    data_orcamento: data,
    validade_dias: 15,
    observacao: '',
    itens: [{ quantidade: 1, descricao: 'Serviço', valor_unitario: total, subtotal: total }],
  });
  if (vendaId !== null) await executar('UPDATE orcamentos SET venda_id = $1 WHERE id = $2', [vendaId, id]);
  return id;
}

/** The body rows as the cells read, without the buttons' column. */
const linhas = () =>
  screen
    .getAllByRole('row')
    .slice(1)
    .map((linha) => within(linha).getAllByRole('cell').slice(0, 6).map(texto));

/** Three quotes judged today: valid until today, valid until yesterday, converted into sale 42. */
async function tresOrcamentos() {
  const zelia = await novoCliente('Zélia Costa');
  const bruno = await novoCliente('Bruno');
  const aberto = await quote(zelia, somarDias(hoje(), -15), 1234.5);
  const expirado = await quote(bruno, somarDias(hoje(), -16), 80);
  const convertido = await quote(bruno, somarDias(hoje(), -40), 10, 42);
  return { aberto, expirado, convertido };
}

describe('PaginaOrcamentos', () => {
  it('lists each quote with its validity and situation; the link opens the sale and only open ones convert', async () => {
    const { aberto, expirado, convertido } = await tresOrcamentos();
    const { usuario, navegar } = montarTela(PaginaOrcamentos, { pagina: 'orcamentos' });
    expect(await screen.findByText('3 orçamento(s)')).toBeTruthy();
    const d = (dias: number) => {
      const [a, m, dd] = somarDias(hoje(), dias).split('-');
      return `${dd}/${m}/${a}`;
    };
    expect(linhas()).toEqual([
      [String(aberto), d(-15), 'Zélia Costa', d(0), 'R$ 1.234,50', 'Em aberto'],
      [String(expirado), d(-16), 'Bruno', d(-1), 'R$ 80,00', 'Expirado'],
      [String(convertido), d(-40), 'Bruno', d(-25), 'R$ 10,00', 'Venda nº 42 →'],
    ]);
    const [linhaAberta, linhaExpirada, linhaConvertida] = screen.getAllByRole('row').slice(1);
    expect(within(linhaAberta).queryByRole('button', { name: 'Converter em venda' })).toBeTruthy();
    expect(within(linhaExpirada).queryByRole('button', { name: 'Converter em venda' })).toBeTruthy();
    expect(within(linhaConvertida).queryByRole('button', { name: 'Converter em venda' })).toBeNull();

    await usuario.click(within(linhaConvertida).getByRole('button', { name: 'Venda nº 42 →' }));
    await usuario.click(within(linhaExpirada).getByRole('button', { name: 'Converter em venda' }));
    await usuario.click(within(linhaAberta).getByRole('button', { name: 'Editar' }));
    await usuario.click(screen.getByRole('button', { name: 'Novo orçamento' }));
    expect(navegar.mock.calls).toEqual([
      [{ pagina: 'venda', id: 42 }],
      [{ pagina: 'venda-form', orcamentoId: expirado }],
      [{ pagina: 'orcamento-form', id: aberto }],
      [{ pagina: 'orcamento-form' }],
    ]);
  });

  it.each([
    ['Em aberto', ['Zélia Costa']],
    ['Validade expirada', ['Bruno']],
    ['Convertidos em venda', ['Bruno']],
    ['Todos', ['Zélia Costa', 'Bruno', 'Bruno']],
  ])('the filter "%s" keeps %j', async (opcao, clientes) => {
    await tresOrcamentos();
    const { usuario } = montarTela(PaginaOrcamentos, { pagina: 'orcamentos' });
    await screen.findByText('3 orçamento(s)');
    await usuario.selectOptions(screen.getByLabelText('Situação'), opcao === 'Todos' ? 'Em aberto' : 'Todos');
    await usuario.selectOptions(screen.getByLabelText('Situação'), opcao);
    await waitFor(() => expect(linhas().map((l) => l[2])).toEqual(clientes));
    expect(screen.getByText(`${clientes.length} orçamento(s)`)).toBeTruthy();
  });

  it('with nothing found shows the empty state, whose button starts a quote', async () => {
    await tresOrcamentos();
    const { usuario, navegar } = montarTela(PaginaOrcamentos, { pagina: 'orcamentos' });
    await screen.findByText('3 orçamento(s)');
    await usuario.type(screen.getByPlaceholderText('Cliente, nº do orçamento ou item…'), 'ninguém');
    expect(await screen.findByText('Nenhum orçamento encontrado.')).toBeTruthy();
    expect(screen.getByText('0 orçamento(s)')).toBeTruthy();
    await usuario.click(screen.getByRole('button', { name: 'Criar orçamento' }));
    expect(navegar).toHaveBeenCalledWith({ pagina: 'orcamento-form' });
  });

  it('deletes after confirming, items included, and lists again', async () => {
    const { aberto, convertido } = await tresOrcamentos();
    const { usuario } = montarTela(PaginaOrcamentos, { pagina: 'orcamentos' });
    await screen.findByText('3 orçamento(s)');
    const excluir = () => within(screen.getAllByRole('row')[1]).getByRole('button', { name: 'Excluir' });

    await usuario.click(excluir());
    const pergunta = screen.getByRole('dialog', { name: 'Excluir orçamento' });
    expect(texto(pergunta)).toContain(`Excluir o orçamento nº ${aberto} de Zélia Costa?`);
    await usuario.click(within(pergunta).getByRole('button', { name: 'Cancelar' }));
    expect(await consulta('SELECT id FROM orcamentos')).toHaveLength(3);

    await usuario.click(excluir());
    await usuario.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Excluir' }));
    expect(await screen.findByText('2 orçamento(s)')).toBeTruthy();
    expect(screen.getByRole('status').textContent).toBe('Orçamento excluído.');
    expect(await consulta('SELECT orcamento_id FROM itens_orcamento WHERE orcamento_id = $1', [aberto])).toEqual([]);

    // A converted quote goes too; its sale is none of the list's business.
    const ultima = screen.getAllByRole('row')[2];
    await usuario.click(within(ultima).getByRole('button', { name: 'Excluir' }));
    await usuario.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Excluir' }));
    await screen.findByText('1 orçamento(s)');
    expect(await consulta('SELECT id FROM orcamentos WHERE id = $1', [convertido])).toEqual([]);
  });

  it('prints and sends by WhatsApp; a document that cannot be written shows the error', async () => {
    const ana = await novoCliente('Ana Souza', { whatsapp: '(11) 98765-4321' });
    const id = await quote(ana, '2025-01-20', 250);
    const { usuario } = montarTela(PaginaOrcamentos, { pagina: 'orcamentos' });
    await screen.findByText('1 orçamento(s)');
    const antes = (await servidor.chamadasShell()).length;
    await usuario.click(screen.getByRole('button', { name: 'Imprimir' }));
    await usuario.click(screen.getByRole('button', { name: 'Enviar por WhatsApp' }));
    // Both documents build at once; their deliveries reach the shell in the order clicked.
    const arquivo = `Orcamento_${String(id).padStart(6, '0')}_Ana_Souza.pdf`;
    let chamadas: Record<string, unknown>[] = [];
    await waitFor(async () => {
      chamadas = ((await servidor.chamadasShell()) as Record<string, unknown>[]).slice(antes);
      expect(chamadas).toHaveLength(3);
    });
    expect(basename(String(chamadas[0].caminho))).toBe(arquivo);
    expect(chamadas[0].op).toBe('abrir_arquivo');
    expect((chamadas[1].caminhos as string[]).map((c) => basename(c))).toEqual([arquivo]);
    expect(decodeURIComponent(String(chamadas[2].endereco))).toBe(
      `https://wa.me/5511987654321?text=Olá Ana! Segue o orçamento nº ${id} no valor de R$\u00a0250,00, ` +
        'válido até 04/02/2025. Fico à disposição!\n— Oficina Teste',
    );
    expect(screen.queryByRole('alert')).toBeNull();

    const pasta = await nativo.pastaDocumentos('Orcamentos');
    rmSync(pasta, { recursive: true });
    writeFileSync(pasta, 'um arquivo onde deveria estar a pasta');
    try {
      await usuario.click(screen.getByRole('button', { name: 'Imprimir' }));
      // Reported by the action itself, as raised, not by the catcher of unhandled errors.
      const aviso = (await screen.findByRole('alert')).textContent!;
      expect(aviso).toMatch(/\(os error \d+\)$/);
      await waitFor(async () => expect(await servidor.lerLog()).toContain(`erro mostrado ao usuário: ${aviso}`));
    } finally {
      rmSync(pasta);
      mkdirSync(pasta);
    }
  });
});
