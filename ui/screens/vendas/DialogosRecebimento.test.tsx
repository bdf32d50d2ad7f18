// @vitest-environment jsdom
// The receiving dialogs against the real SQL bridge: what they show while the
// amount is typed, and what they store.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { consulta, executar, lerParcelas } from '../../data/banco';
import { AVISO_VALOR_INVALIDO, formatarData, hoje, somarDias } from '../../data/formatos';
import { ProvedorInterface } from '../../frame/ProvedorInterface';
import { violacoes } from '../../testes/invariantes';
import { iniciarServidor, type ServidorDeTeste } from '../../testes/servidor';
import { novaEmpresa, novaVenda, novoCliente } from '../../testes/vendas';
import { DialogoReceberCliente } from './DialogoReceberCliente';
import { DialogoReceberParcela } from './DialogoReceberParcela';
import { receberDoCliente, registrarRecebimento } from '../../sales/recebimentos';

// Answers come from a real server on a busy machine; a second is too short a wait.
configure({ asyncUtilTimeout: 5000 });

// Counted, so a second recording started by a double click shows at once.
vi.mock('../../sales/recebimentos', async (original) => {
  const modulo = await original<typeof import('../../sales/recebimentos')>();
  return {
    ...modulo,
    registrarRecebimento: vi.fn(modulo.registrarRecebimento),
    receberDoCliente: vi.fn(modulo.receberDoCliente),
  };
});

let servidor: ServidorDeTeste;
beforeAll(async () => {
  servidor = await iniciarServidor();
  await novaEmpresa();
});
afterAll(() => servidor.parar());
afterEach(async () => {
  cleanup();
  expect(await violacoes(consulta)).toEqual([]);
});

/** Text as shown, with the no-break space of amounts read as a blank. */
const texto = (elemento: Element | null) => (elemento?.textContent ?? '').replace(/\u00a0/g, ' ');
const PASSADO = somarDias(hoje(), -60);
const FUTURO = somarDias(hoje(), 30);
const confirmarBotao = () => screen.getByRole('button', { name: 'Confirmar recebimento' }) as HTMLButtonElement;
const campoValor = () => screen.getByLabelText(/^Valor recebido/) as HTMLInputElement;

async function recebimentosDe(clienteId: number) {
  return consulta<{ id: number; valor: number; meio: string; data: string }>(
    'SELECT id, valor, meio, data FROM recebimentos WHERE cliente_id = $1 ORDER BY id',
    [clienteId],
  );
}

/** An installment of 300.00 due in the future with 120.00 already paid. */
async function parcelaParcialmentePaga(nome: string) {
  const clienteId = await novoCliente(nome);
  const { vendaId, parcelas } = await novaVenda(clienteId, [[300, FUTURO]]);
  await registrarRecebimento({ clienteId, data: hoje(), meio: '', alocacoes: [{ parcelaId: parcelas[0], valor: 120 }] });
  const [parcela] = await lerParcelas(vendaId);
  const aoFechar = vi.fn();
  const aoSalvar = vi.fn();
  render(
    <ProvedorInterface>
      <DialogoReceberParcela
        parcela={parcela}
        totalParcelas={3}
        clienteId={clienteId}
        meioPadrao="Pix"
        aoFechar={aoFechar}
        aoSalvar={aoSalvar}
      />
    </ProvedorInterface>,
  );
  return { clienteId, parcela, aoFechar, aoSalvar, usuario: userEvent.setup() };
}

async function digitar(usuario: ReturnType<typeof userEvent.setup>, valor: string) {
  await usuario.clear(campoValor());
  if (valor) await usuario.type(campoValor(), valor);
}

describe('DialogoReceberParcela', () => {
  it('proposes what is owed, explains a partial payment, refuses 180,004, records 180,00 and offers the voucher', async () => {
    const { clienteId, parcela, usuario, aoSalvar, aoFechar } = await parcelaParcialmentePaga('Paula');
    const dialogo = screen.getByRole('dialog', { name: 'Receber parcela 1/3' });
    expect(texto(dialogo)).toContain('ParcelaR$ 300,00Já pagoR$ 120,00FaltaR$ 180,00');
    expect(campoValor().value).toBe('180,00');
    expect(document.activeElement).toBe(campoValor());
    expect(texto(dialogo)).toContain('Pode ser menor que o valor que falta (pagamento parcial).');
    expect((screen.getByLabelText('Meio de pagamento') as HTMLSelectElement).value).toBe('Pix');
    expect((screen.getByLabelText('Data do recebimento') as HTMLInputElement).value).toBe(formatarData(hoje()));

    await digitar(usuario, '100,00');
    expect(texto(dialogo)).toContain('Pagamento parcial: depois dele ainda faltarão R$ 80,00 nesta parcela.');
    expect(confirmarBotao().disabled).toBe(false);

    // A third decimal is no amount in reais: refused, never rounded to the 180,00 owed.
    await digitar(usuario, '180,004');
    expect(texto(dialogo)).not.toContain('Pagamento parcial');
    expect(texto(dialogo)).not.toContain('O valor máximo');
    await usuario.click(confirmarBotao());
    expect(texto(await screen.findByRole('alert'))).toBe(AVISO_VALOR_INVALIDO);
    expect(await recebimentosDe(clienteId)).toHaveLength(1);

    await digitar(usuario, '180,00');
    await usuario.type(screen.getByLabelText('Observação (opcional)'), 'no balcão');
    await usuario.click(confirmarBotao());

    const oferta = await screen.findByRole('dialog', { name: 'Recebimento' });
    expect(texto(oferta)).toContain('Recebimento de R$ 180,00 registrado');
    expect(texto(oferta)).toContain('Deseja entregar um comprovante ao cliente?');
    expect(document.activeElement).toBe(within(oferta).getByRole('button', { name: 'Concluir' }));
    const [, novo] = await recebimentosDe(clienteId);
    expect(novo).toMatchObject({ valor: 180, meio: 'Pix', data: hoje() });
    const [depois] = await lerParcelas(parcela.venda_id);
    expect([depois.status, depois.pago]).toEqual(['pago', 300]);
    expect(screen.queryByRole('status')).toBeNull();

    await usuario.click(within(oferta).getByRole('button', { name: 'Concluir' }));
    expect(aoSalvar).toHaveBeenCalledTimes(1);
    expect(aoFechar).not.toHaveBeenCalled();
  });

  it.each([
    ['180,01', 'O valor máximo para esta parcela é R$ 180,00.'],
    ['0', undefined],
    ['', undefined],
  ])('typing %j disables the confirm button (red line: %s) and records nothing', async (digitado, linha) => {
    const { clienteId, usuario } = await parcelaParcialmentePaga(`Recusa ${digitado}`);
    await digitar(usuario, digitado);
    expect(confirmarBotao().disabled).toBe(true);
    const dialogo = screen.getByRole('dialog');
    if (linha) expect(texto(dialogo)).toContain(linha);
    else expect(texto(dialogo)).not.toContain('O valor máximo');
    expect(texto(dialogo)).not.toContain('Pagamento parcial');
    await usuario.type(campoValor(), '{Enter}');
    expect(await recebimentosDe(clienteId)).toHaveLength(1);
  });

  it('a double click records one receipt', async () => {
    const { clienteId } = await parcelaParcialmentePaga('Duplo');
    vi.mocked(registrarRecebimento).mockClear();
    fireEvent.click(confirmarBotao());
    fireEvent.click(confirmarBotao());
    expect(registrarRecebimento).toHaveBeenCalledTimes(1);
    await screen.findByRole('dialog', { name: 'Recebimento' });
    expect(await recebimentosDe(clienteId)).toHaveLength(2);
  });

  it('Esc before a receipt leaves through aoFechar; Esc on the voucher offer reloads through aoSalvar', async () => {
    const primeiro = await parcelaParcialmentePaga('Esc antes');
    await primeiro.usuario.keyboard('{Escape}');
    expect(primeiro.aoFechar).toHaveBeenCalledTimes(1);
    expect(primeiro.aoSalvar).not.toHaveBeenCalled();
    cleanup();

    const segundo = await parcelaParcialmentePaga('Esc depois');
    await segundo.usuario.click(confirmarBotao());
    await screen.findByRole('dialog', { name: 'Recebimento' });
    await segundo.usuario.keyboard('{Escape}');
    expect(segundo.aoSalvar).toHaveBeenCalledTimes(1);
    expect(segundo.aoFechar).not.toHaveBeenCalled();
  });

  it('the voucher is opened, or saved and handed to WhatsApp, and the offer stays open', async () => {
    const { clienteId, usuario } = await parcelaParcialmentePaga('Vânia Souza');
    await executar("UPDATE clientes SET whatsapp = '(11) 98765-4321' WHERE id = $1", [clienteId]);
    await usuario.click(confirmarBotao());
    const oferta = await screen.findByRole('dialog', { name: 'Recebimento' });
    const [, { id }] = await recebimentosDe(clienteId);
    const arquivo = `Comprovante_${String(id).padStart(6, '0')}_Vania_Souza.pdf`;
    const antes = (await servidor.chamadasShell()).length;

    const chamadas = async (n: number) =>
      waitFor(async () => expect((await servidor.chamadasShell()).length).toBe(antes + n));
    await usuario.click(within(oferta).getByRole('button', { name: 'Imprimir comprovante' }));
    await chamadas(1);
    await usuario.click(within(oferta).getByRole('button', { name: 'WhatsApp' }));
    await chamadas(3);
    const [abrir, mostrar, endereco] = (await servidor.chamadasShell()).slice(antes) as Record<string, unknown>[];
    expect(abrir.op).toBe('abrir_arquivo');
    expect(String(abrir.caminho)).toMatch(new RegExp(`[\\\\/]Comprovantes[\\\\/]${arquivo}$`));
    expect(mostrar).toMatchObject({ op: 'mostrar_na_pasta', caminhos: [abrir.caminho] });
    expect(String(endereco.endereco)).toMatch(/\/5511987654321\?text=Ol%C3%A1%20V%C3%A2nia!/);
    expect(screen.getByRole('dialog', { name: 'Recebimento' })).toBeTruthy();
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('a voucher that cannot be produced is reported, the offer stays and the receipt stays recorded', async () => {
    const { clienteId, usuario } = await parcelaParcialmentePaga('Sem empresa');
    await usuario.click(confirmarBotao());
    const oferta = await screen.findByRole('dialog', { name: 'Recebimento' });
    await executar('DELETE FROM empresa');
    try {
      await usuario.click(within(oferta).getByRole('button', { name: 'Imprimir comprovante' }));
      expect(texto(await screen.findByRole('alert'))).toBe('Recebimento não encontrado.');
      expect(screen.getByRole('dialog', { name: 'Recebimento' })).toBeTruthy();
      expect(await recebimentosDe(clienteId)).toHaveLength(2);
    } finally {
      await novaEmpresa();
    }
  });
});

/**
 * Open installments, oldest first: sale A's first (50.00, overdue), sale B's
 * only one (100.00 with 30.00 paid, same due date, later sale), sale A's second
 * (50.00, due in a month). Balance 170.00, overdue 120.00.
 */
async function clienteComTresAbertas(nome: string) {
  const clienteId = await novoCliente(nome);
  const a = await novaVenda(clienteId, [
    [50, PASSADO],
    [50, FUTURO],
  ]);
  const b = await novaVenda(clienteId, [[100, PASSADO]]);
  await registrarRecebimento({
    clienteId,
    data: somarDias(hoje(), -40),
    meio: 'Pix',
    alocacoes: [{ parcelaId: b.parcelas[0], valor: 30 }],
  });
  return { clienteId, a, b };
}

function abrirDoCliente(clienteId: number, nome: string) {
  const aoFechar = vi.fn();
  const aoSalvar = vi.fn();
  render(
    <ProvedorInterface>
      <DialogoReceberCliente clienteId={clienteId} nome={nome} aoFechar={aoFechar} aoSalvar={aoSalvar} />
    </ProvedorInterface>,
  );
  return { aoFechar, aoSalvar, usuario: userEvent.setup() };
}

/** Each line of the list as shown: its texts, and whether it is highlighted. */
function linhas() {
  return [...screen.getByRole('list').querySelectorAll('li')].map((li) => ({
    texto: texto(li),
    destacada: li.className.includes('bg-emerald-50'),
  }));
}

describe('DialogoReceberCliente', () => {
  it('previews the spread oldest first and records exactly what it showed', async () => {
    const { clienteId, a, b } = await clienteComTresAbertas('Maria');
    const { usuario } = abrirDoCliente(clienteId, 'Maria');
    await screen.findByText('Como será abatido (mais antigas primeiro)');
    const dialogo = screen.getByRole('dialog', { name: 'Receber de Maria' });
    expect(texto(dialogo)).toContain('Saldo devedorR$ 170,00VencidoR$ 120,00');
    expect(document.activeElement).toBe(campoValor());
    expect(campoValor().placeholder).toBe('0,00');
    expect((screen.getByLabelText('Meio de pagamento') as HTMLSelectElement).value).toBe('Dinheiro');
    expect(confirmarBotao().disabled).toBe(true);
    expect(texto(dialogo)).not.toContain('Saldo após o pagamento');
    const [vA, vB] = [a.vendaId, b.vendaId];
    const [passado, futuro] = [PASSADO, FUTURO].map((d) => d.split('-').reverse().join('/'));
    expect(linhas()).toEqual([
      { texto: `Venda nº ${vA} · 1/2Vence ${passado} · falta R$ 50,00—`, destacada: false },
      { texto: `Venda nº ${vB} · 1/1Vence ${passado} · falta R$ 70,00—`, destacada: false },
      { texto: `Venda nº ${vA} · 2/2Vence ${futuro} · falta R$ 50,00—`, destacada: false },
    ]);
    const emVermelho = [...screen.getByRole('list').querySelectorAll('li')].map((li) =>
      li.querySelector('div > div + div')!.className.includes('text-red-600'),
    );
    expect(emVermelho).toEqual([true, true, false]);

    await usuario.type(campoValor(), '100');
    expect(linhas()).toEqual([
      { texto: `Venda nº ${vA} · 1/2Vence ${passado} · falta R$ 50,00− R$ 50,00`, destacada: true },
      { texto: `Venda nº ${vB} · 1/1Vence ${passado} · falta R$ 70,00− R$ 50,00parcial`, destacada: true },
      { texto: `Venda nº ${vA} · 2/2Vence ${futuro} · falta R$ 50,00—`, destacada: false },
    ]);
    expect(texto(dialogo)).toContain('Saldo após o pagamento: R$ 70,00');

    await usuario.click(confirmarBotao());
    await screen.findByRole('dialog', { name: 'Recebimento' });
    const alocacoes = await consulta(
      'SELECT rp.parcela_id, rp.valor FROM recebimento_parcelas rp JOIN recebimentos r ON r.id = rp.recebimento_id WHERE r.cliente_id = $1 AND r.valor = 100 ORDER BY rp.id',
      [clienteId],
    );
    expect(alocacoes).toEqual([
      { parcela_id: a.parcelas[0], valor: 50 },
      { parcela_id: b.parcelas[0], valor: 50 },
    ]);
  });

  it('"Só o vencido" and "Quitar tudo" fill in the overdue sum and the balance', async () => {
    const { clienteId } = await clienteComTresAbertas('Joana');
    const { usuario } = abrirDoCliente(clienteId, 'Joana');
    await usuario.click(await screen.findByRole('button', { name: 'Só o vencido' }));
    expect(campoValor().value).toBe('120,00');
    expect(linhas().map((l) => l.destacada)).toEqual([true, true, false]);
    expect(texto(screen.getByRole('dialog'))).toContain('Saldo após o pagamento: R$ 50,00');

    await usuario.click(screen.getByRole('button', { name: 'Quitar tudo' }));
    expect(campoValor().value).toBe('170,00');
    expect(linhas().every((l) => l.destacada && !l.texto.endsWith('parcial'))).toBe(true);
    expect(texto(screen.getByRole('dialog'))).toContain('Saldo após o pagamento: R$ 0,00');
  });

  it.each([
    ['170,01', true, 'O valor é maior que o saldo devedor (R$ 170,00).'],
    ['170,00', false, undefined],
  ])('typing %s: confirm disabled %s, error %s', async (digitado, desabilitado, erro) => {
    const { clienteId } = await clienteComTresAbertas(`Limite ${digitado}`);
    const { usuario } = abrirDoCliente(clienteId, 'Limite');
    await screen.findByText('Como será abatido (mais antigas primeiro)');
    await usuario.type(campoValor(), digitado);
    expect(confirmarBotao().disabled).toBe(desabilitado);
    const dialogo = screen.getByRole('dialog');
    if (erro) {
      expect(texto(dialogo)).toContain(erro);
      expect(texto(dialogo)).not.toContain('Saldo após o pagamento');
      return;
    }
    expect(texto(dialogo)).not.toContain('maior que o saldo');
    await usuario.click(confirmarBotao());
    expect(texto(await screen.findByRole('dialog', { name: 'Recebimento' }))).toContain('Recebimento de R$ 170,00');
    const gravados = await recebimentosDe(clienteId);
    expect(gravados.at(-1)?.valor).toBe(170);
    expect(await consulta("SELECT ps.id FROM parcelas_saldo ps JOIN vendas v ON v.id = ps.venda_id WHERE v.cliente_id = $1 AND ps.status = 'pendente'", [clienteId])).toEqual([]);
  });

  it.each([
    ['everything overdue', [PASSADO, PASSADO]],
    ['nothing overdue', [FUTURO, FUTURO]],
  ])('with %s there is no "Só o vencido"', async (_, datas) => {
    const clienteId = await novoCliente('Sem atalho');
    await novaVenda(clienteId, [
      [40, datas[0]],
      [60, datas[1]],
    ]);
    abrirDoCliente(clienteId, 'Sem atalho');
    await screen.findByRole('button', { name: 'Quitar tudo' });
    expect(screen.queryByRole('button', { name: 'Só o vencido' })).toBeNull();
  });

  it('a client owing nothing sees only that line, and its latest payments are not needed', async () => {
    const clienteId = await novoCliente('Quitado');
    const { parcelas } = await novaVenda(clienteId, [[80, PASSADO]]);
    await registrarRecebimento({ clienteId, data: hoje(), meio: '', alocacoes: [{ parcelaId: parcelas[0], valor: 80 }] });
    abrirDoCliente(clienteId, 'Quitado');
    await screen.findByText('Quitado não tem valores em aberto.');
    expect(screen.queryByRole('button', { name: 'Confirmar recebimento' })).toBeNull();
    expect(screen.queryByLabelText(/^Valor recebido/)).toBeNull();
  });

  it('lists the five latest payments, newest first', async () => {
    const clienteId = await novoCliente('Frequente');
    const { parcelas } = await novaVenda(clienteId, [[1000, FUTURO]]);
    for (const [dias, valor] of [
      [-6, 1],
      [-5, 2],
      [-4, 3],
      [-3, 4],
      [-2, 5],
      [-1, 6],
    ]) {
      await registrarRecebimento({
        clienteId,
        data: somarDias('2024-06-10', dias),
        meio: '',
        alocacoes: [{ parcelaId: parcelas[0], valor }],
      });
    }
    abrirDoCliente(clienteId, 'Frequente');
    const linha = await screen.findByText(/^Últimos pagamentos:/);
    expect(texto(linha)).toBe(
      'Últimos pagamentos: 09/06/2024 R$ 6,00 · 08/06/2024 R$ 5,00 · 07/06/2024 R$ 4,00 · 06/06/2024 R$ 3,00 · 05/06/2024 R$ 2,00',
    );
  });

  it('a double click records one receipt; Esc on the voucher offer closes through aoSalvar', async () => {
    const { clienteId } = await clienteComTresAbertas('Clique duplo');
    const { usuario, aoSalvar, aoFechar } = abrirDoCliente(clienteId, 'Clique duplo');
    await screen.findByText('Como será abatido (mais antigas primeiro)');
    await usuario.type(campoValor(), '10');
    vi.mocked(receberDoCliente).mockClear();
    fireEvent.click(confirmarBotao());
    fireEvent.click(confirmarBotao());
    expect(receberDoCliente).toHaveBeenCalledTimes(1);
    await screen.findByRole('dialog', { name: 'Recebimento' });
    expect((await recebimentosDe(clienteId)).filter((r) => r.valor === 10)).toHaveLength(1);
    await usuario.keyboard('{Escape}');
    expect(aoSalvar).toHaveBeenCalledTimes(1);
    expect(aoFechar).not.toHaveBeenCalled();
  });
});

/** The two dialogs, each opened on money owed, with its recording operation. */
const DIALOGOS = [
  {
    dialogo: 'DialogoReceberParcela',
    // The next recording waits until the test lets it through, as a slow disk would.
    segurar: (liberado: Promise<void>) => {
      const original = vi.mocked(registrarRecebimento).getMockImplementation();
      vi.mocked(registrarRecebimento).mockImplementationOnce(async (...argumentos) => {
        await liberado;
        return original!(...argumentos);
      });
    },
    abrir: async (nome: string) => {
      const { clienteId, aoFechar, aoSalvar, usuario } = await parcelaParcialmentePaga(nome);
      return { clienteId, aoFechar, aoSalvar, usuario };
    },
  },
  {
    dialogo: 'DialogoReceberCliente',
    segurar: (liberado: Promise<void>) => {
      const original = vi.mocked(receberDoCliente).getMockImplementation();
      vi.mocked(receberDoCliente).mockImplementationOnce(async (...argumentos) => {
        await liberado;
        return original!(...argumentos);
      });
    },
    abrir: async (nome: string) => {
      const { clienteId } = await clienteComTresAbertas(nome);
      const { aoFechar, aoSalvar, usuario } = abrirDoCliente(clienteId, nome);
      await screen.findByText('Como será abatido (mais antigas primeiro)');
      await digitar(usuario, '10');
      return { clienteId, aoFechar, aoSalvar, usuario };
    },
  },
] as const;

describe('both receiving dialogs', () => {
  it.each(DIALOGOS.flatMap((d) => ['10,001', '180,00100', 'abc', '1.234'].map((digitado) => ({ ...d, digitado }))))(
    '$dialogo refuses $digitado with its sentence, by click and by Enter, recording nothing',
    async ({ abrir, digitado }) => {
      const { clienteId, usuario } = await abrir(`Texto ${digitado}`);
      const antes = await recebimentosDe(clienteId);
      await digitar(usuario, digitado);
      expect(campoValor().getAttribute('aria-invalid')).toBe('true');
      expect(texto(screen.getByRole('dialog'))).toContain(AVISO_VALOR_INVALIDO);
      expect(confirmarBotao().disabled).toBe(false);

      await usuario.click(confirmarBotao());
      expect(texto(await screen.findByRole('alert'))).toBe(AVISO_VALOR_INVALIDO);
      await usuario.type(campoValor(), '{Enter}');
      expect(screen.getAllByRole('alert')).toHaveLength(2);
      expect(await recebimentosDe(clienteId)).toEqual(antes);
      expect(screen.queryByRole('dialog', { name: 'Recebimento' })).toBeNull();
    },
  );

  it.each(DIALOGOS)('$dialogo cannot be left while the receipt is recorded, then offers the voucher', async ({ abrir, segurar }) => {
    const { clienteId, aoFechar, aoSalvar, usuario } = await abrir('Gravando');
    const antes = (await recebimentosDe(clienteId)).length;
    let liberar = () => {};
    const liberado = new Promise<void>((resolver) => {
      liberar = resolver;
    });
    segurar(liberado);

    await usuario.click(confirmarBotao());
    await usuario.keyboard('{Escape}');
    const cancelar = screen.getByRole('button', { name: 'Cancelar' }) as HTMLButtonElement;
    const fechar = screen.getByRole('button', { name: 'Fechar' }) as HTMLButtonElement;
    expect([cancelar.disabled, fechar.disabled]).toEqual([true, true]);
    fireEvent.click(cancelar);
    fireEvent.click(fechar);
    expect(aoFechar).not.toHaveBeenCalled();

    liberar();
    await screen.findByRole('dialog', { name: 'Recebimento' });
    expect(await recebimentosDe(clienteId)).toHaveLength(antes + 1);
    await usuario.keyboard('{Escape}');
    expect(aoSalvar).toHaveBeenCalledTimes(1);
    expect(aoFechar).not.toHaveBeenCalled();
  });

  it('after a recording that failed the dialog can be left again', async () => {
    const { aoFechar, aoSalvar, usuario } = await parcelaParcialmentePaga('Falhou');
    vi.mocked(registrarRecebimento).mockRejectedValueOnce(new Error('database is locked'));
    await usuario.click(confirmarBotao());
    expect(texto(await screen.findByRole('alert'))).toBe('database is locked');
    expect((screen.getByRole('button', { name: 'Cancelar' }) as HTMLButtonElement).disabled).toBe(false);
    await usuario.keyboard('{Escape}');
    expect(aoFechar).toHaveBeenCalledTimes(1);
    expect(aoSalvar).not.toHaveBeenCalled();
  });
});
