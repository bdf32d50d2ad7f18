// @vitest-environment jsdom
// The sale page's payment booklet against the real SQL bridge: when it is offered, and its
// delivery through the host's shell.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { executar } from '../../data/banco';
import { hoje, somarDias } from '../../data/formatos';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { registrarRecebimento } from '../../sales/recebimentos';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { novaEmpresa, novaVenda, novoCliente } from '../../testes/vendas';
import type { Rota } from '../comum/rota';
import { ContextoNavegacao } from '../comum/servicos';
import { PaginaVenda } from './PaginaVenda';

configure({ asyncUtilTimeout: 5000 });

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
  await novaEmpresa();
});
afterAll(() => servidor.parar());
afterEach(cleanup);

const texto = (elemento: Element | null) => (elemento?.textContent ?? '').replace(/\u00a0/g, ' ');
const FUTURO = somarDias(hoje(), 30);

function abrir(rota: Omit<Rota, 'pagina'>) {
  render(
    <ProvedorInterface>
      <ContextoNavegacao.Provider value={vi.fn()}>
        <PaginaVenda rota={{ pagina: 'venda', ...rota }} />
      </ContextoNavegacao.Provider>
    </ProvedorInterface>,
  );
  return userEvent.setup();
}

/** Three installments of 300.00, 120.00 of the first already received. */
async function vendaEmTres(nome: string): Promise<number> {
  const clienteId = await novoCliente(nome, { whatsapp: '(11) 98765-4321' });
  const { vendaId, parcelas } = await novaVenda(clienteId, [
    [300, FUTURO],
    [300, somarDias(FUTURO, 30)],
    [300, somarDias(FUTURO, 60)],
  ]);
  await registrarRecebimento({ clienteId, data: hoje(), meio: '', alocacoes: [{ parcelaId: parcelas[0], valor: 120 }] });
  return vendaId;
}

describe('PaginaVenda: the payment booklet', () => {
  it('"Carnê" beside the receipt actions opens the booklet, printed or sent by WhatsApp from the dialog', async () => {
    const vendaId = await vendaEmTres('Lúcia Prado');
    const usuario = abrir({ id: vendaId });
    const carne = await screen.findByRole('button', { name: 'Carnê' });
    const cabecalho = carne.parentElement!;
    expect(within(cabecalho).getAllByRole('button').map((b) => b.textContent?.trim())).toEqual([
      'Voltar',
      'Carnê',
      'WhatsApp',
      'Salvar PDF',
      'Imprimir recibo',
    ]);
    expect(screen.queryByRole('dialog')).toBeNull();

    await usuario.click(carne);
    const dialogo = await screen.findByRole('dialog', { name: 'Carnê de pagamento' });
    expect(texto(dialogo)).toContain(`Venda nº ${vendaId}: 3 parcelas em aberto, R$ 780,00`);
    const antes = (await servidor.chamadasShell()).length;
    const chamadas = (n: number) => waitFor(async () => expect((await servidor.chamadasShell()).length).toBe(antes + n));
    await usuario.click(within(dialogo).getByRole('button', { name: 'Imprimir carnê' }));
    await chamadas(1);
    await usuario.click(within(dialogo).getByRole('button', { name: 'WhatsApp' }));
    await chamadas(3);
    const [abrirPdf, mostrar, endereco] = (await servidor.chamadasShell()).slice(antes) as Record<string, unknown>[];
    const arquivo = `Carne_${String(vendaId).padStart(6, '0')}_Lucia_Prado.pdf`;
    expect(abrirPdf.op).toBe('abrir_arquivo');
    expect(String(abrirPdf.caminho)).toMatch(new RegExp(`[\\\\/]Quintabel[\\\\/]Carnes[\\\\/]${arquivo}$`));
    expect(mostrar).toMatchObject({ op: 'mostrar_na_pasta', caminhos: [abrirPdf.caminho] });
    expect(decodeURIComponent(String(endereco.endereco))).toContain(`/5511987654321?text=Olá Lúcia! Segue o carnê da venda nº ${vendaId}: `);

    await usuario.click(within(dialogo).getByRole('button', { name: 'Concluir' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('opened right after the sale was saved, the page offers the booklet at once', async () => {
    const vendaId = await vendaEmTres('Rita Gomes');
    abrir({ id: vendaId, oferecerCarne: true });
    const dialogo = await screen.findByRole('dialog', { name: 'Carnê de pagamento' });
    expect(document.activeElement).toBe(within(dialogo).getByRole('button', { name: 'Concluir' }));
  });

  it('a sale paid at once has no booklet, and one with everything paid has it disabled and offers nothing', async () => {
    const clienteId = await novoCliente('Paulo Quites');
    const { vendaId: quitada, parcelas } = await novaVenda(clienteId, [[50, FUTURO]]);
    await registrarRecebimento({ clienteId, data: hoje(), meio: '', alocacoes: [{ parcelaId: parcelas[0], valor: 50 }] });
    abrir({ id: quitada, oferecerCarne: true });
    const carne = (await screen.findByRole('button', { name: 'Carnê' })) as HTMLButtonElement;
    expect(carne.disabled).toBe(true);
    expect(carne.title).toBe('Todas as parcelas desta venda estão quitadas.');
    expect(screen.queryByRole('dialog')).toBeNull();
    cleanup();

    const { vendaId: avista } = await novaVenda(clienteId, [[80, FUTURO]]);
    await executar("UPDATE vendas SET forma_pagamento = 'avista' WHERE id = $1", [avista]);
    abrir({ id: avista, oferecerCarne: true });
    await screen.findByRole('button', { name: 'Imprimir recibo' });
    expect(screen.queryByRole('button', { name: 'Carnê' })).toBeNull();
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
