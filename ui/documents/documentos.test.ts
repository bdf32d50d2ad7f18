import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { executar, gravarItens, primeiro, salvarEmpresa } from '../data/banco';
import { hoje, somarMeses } from '../data/formatos';
import type { Item } from '../data/tipos';
import { gerarParcelas } from '../sales/parcelas';
import { gravarParcelas, registrarRecebimento } from '../sales/recebimentos';
import { iniciarServidor, type ServidorDeTeste } from '../testes/servidor';
import { gerarComprovante } from './comprovante';
import { gerarDespesaPdf } from './despesaPdf';
import { gerarOrcamentoPdf } from './orcamentoPdf';
import { gerarRecibo } from './recibo';
import { achar, acharTodos, fileiraDe, fileiraNaAltura, fontesUsadas, lerPdf, textoDaPagina } from '../testes/leitorPdf';
import { clienteDeTeste, empresaDeTeste, ENDERECO_LONGO } from '../testes/dados';
import { logoDeTeste } from '../testes/png';

let servidor: ServidorDeTeste;

const OFICINA = 1;
const MARIA = 2;
const hojeMesmo = hoje();

function itens(quantos: number, descricao = 'Serviço'): Item[] {
  return Array.from({ length: quantos }, (_, i) => ({
    quantidade: 1,
    descricao: `${descricao} ${i + 1}`,
    valor_unitario: 10,
    subtotal: 10,
  }));
}

async function parcelaId(vendaId: number, numero: number): Promise<number> {
  const linha = await primeiro<{ id: number }>('SELECT id FROM parcelas WHERE venda_id = $1 AND numero = $2', [vendaId, numero]);
  return linha!.id;
}

async function novaVenda(id: number, clienteId: number, plano: Parameters<typeof gerarParcelas>[0], meio: string, lista: Item[]) {
  await executar(
    'INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento, meio_pagamento) VALUES ($1, $2, $3, $4, $5, $6)',
    [id, clienteId, plano.dataVenda, plano.total, plano.forma, meio],
  );
  await gravarItens('itens_venda', id, lista);
  await gravarParcelas(id, gerarParcelas(plano), { clienteId, meio });
}

beforeAll(async () => {
  servidor = await iniciarServidor();
  const oficina = clienteDeTeste({
    cpf_cnpj: '123.456.789-01',
    telefone: '(11) 3456-7890',
    whatsapp: '(11) 98765-4321',
    email: 'oficina@exemplo.com',
  });
  for (const [id, cliente] of [
    [OFICINA, oficina],
    [MARIA, clienteDeTeste({ nome: 'Maria da Silva' })],
  ] as const) {
    await executar('INSERT INTO clientes (id, nome, cpf_cnpj, telefone, whatsapp, email) VALUES ($1, $2, $3, $4, $5, $6)', [
      id,
      cliente.nome,
      cliente.cpf_cnpj,
      cliente.telefone,
      cliente.whatsapp,
      cliente.email,
    ]);
  }
  const pao = { quantidade: 2, descricao: 'Pão de queijo', valor_unitario: 12.5, subtotal: 25 };
  await novaVenda(41, MARIA, { forma: 'avista', total: 25, dataVenda: '2024-03-05', entrada: 0, parcelas: 1, primeiroVencimento: '' }, 'Pix', [pao]);
  await novaVenda(
    42,
    OFICINA,
    { forma: 'parcelado', total: 1000, dataVenda: somarMeses(hojeMesmo, -2), entrada: 100, parcelas: 3, primeiroVencimento: somarMeses(hojeMesmo, -1) },
    '',
    [{ quantidade: 1, descricao: 'Reforma do portão', valor_unitario: 1000, subtotal: 1000 }],
  );
  await novaVenda(
    17,
    MARIA,
    { forma: 'parcelado', total: 450, dataVenda: '2024-01-01', entrada: 0, parcelas: 3, primeiroVencimento: '2024-01-10' },
    'Pix',
    itens(3),
  );

  await executar('INSERT INTO orcamentos (id, cliente_id, data_orcamento, validade_dias, total, observacao) VALUES (7, $1, $2, 15, 400, $3)', [
    OFICINA,
    '2025-01-20',
    'Preços válidos para pagamento à vista.',
  ]);
  await gravarItens('itens_orcamento', 7, itens(40, 'Peça'));
  await executar("INSERT INTO orcamentos (id, cliente_id, data_orcamento, validade_dias, total) VALUES (8, $1, '2025-03-10', 0, 10)", [MARIA]);
  await gravarItens('itens_orcamento', 8, itens(1));
  await executar("INSERT INTO despesas (id, fornecedor, data, total) VALUES (12, 'Papelaria Central', '2024-02-10', 20)");
  await gravarItens('itens_despesa', 12, itens(2, 'Resma'));
});

afterAll(async () => {
  await servidor?.parar();
});

describe('before the company exists', () => {
  it.each([
    ['gerarRecibo', () => gerarRecibo(42), 'Venda não encontrada.'],
    ['gerarOrcamentoPdf', () => gerarOrcamentoPdf(7), 'Orçamento não encontrado.'],
    ['gerarDespesaPdf', () => gerarDespesaPdf(12), 'Despesa não encontrada.'],
    ['gerarComprovante', () => gerarComprovante(1), 'Recebimento não encontrado.'],
  ])('%s fails as if the record were missing', async (_nome, gerar, mensagem) => {
    await expect(gerar()).rejects.toThrow(mensagem);
  });
});

describe('with the company', () => {
  beforeAll(async () => {
    await salvarEmpresa(empresaDeTeste({ logo: logoDeTeste() }));
  });

  it.each([
    ['gerarRecibo', () => gerarRecibo(999), 'Venda não encontrada.'],
    ['gerarOrcamentoPdf', () => gerarOrcamentoPdf(999), 'Orçamento não encontrado.'],
    ['gerarDespesaPdf', () => gerarDespesaPdf(999), 'Despesa não encontrada.'],
    ['gerarComprovante', () => gerarComprovante(999), 'Recebimento não encontrado.'],
  ])('%s of a missing record fails with its message', async (_nome, gerar, mensagem) => {
    await expect(gerar()).rejects.toThrow(mensagem);
  });

  it('receipt of a cash sale: "À vista · Pix", no installment lines or table', async () => {
    const recibo = await gerarRecibo(41);
    const pdf = lerPdf(recibo.doc);
    expect(fileiraDe(pdf, 1, 'Pagamento')).toBe('Pagamento À vista · Pix');
    const texto = textoDaPagina(pdf, 1);
    for (const ausente of ['A receber', 'Parcela', 'Situação', 'OBSERVAÇÕES']) expect(texto).not.toContain(ausente);
    expect(acharTodos(pdf, 1, 'Pago')).toEqual([]);
    expect(textoDaPagina(pdf, 1)).toContain('Recebemos de Maria da Silva a importância de R$ 25,00 referente aos itens acima descritos.');
    expect(recibo).toMatchObject({ arquivo: 'Recibo_000041_Maria_da_Silva.pdf', pasta: 'Recibos' });
  });

  it('receipt of a company whose address wraps in the header: the client block and all below move down with it', async () => {
    const antes = lerPdf((await gerarRecibo(41)).doc);
    await salvarEmpresa(empresaDeTeste({ logo: logoDeTeste(), ...ENDERECO_LONGO }));
    try {
      const pdf = lerPdf((await gerarRecibo(41)).doc);
      const quebra = 1.15 * 8.5 * (25.4 / 72);
      expect(achar(pdf, 1, '04571-000').base).toBeCloseTo(22.5 + 4.2 + quebra, 1);
      for (const frase of ['CLIENTE', 'Maria da Silva a importância', 'Pão de queijo', 'Total']) {
        const [depois] = acharTodos(pdf, 1, frase);
        expect(depois.base).toBeCloseTo(acharTodos(antes, 1, frase)[0].base + quebra, 1);
      }
    } finally {
      await salvarEmpresa(empresaDeTeste({ logo: logoDeTeste() }));
    }
  });

  it('receipt of a sale with a down payment and three installments, then a partial payment', async () => {
    const recibo = await gerarRecibo(42);
    let pdf = lerPdf(recibo.doc);

    expect(achar(pdf, 1, 'RECIBO').x1).toBeCloseTo(195, 0);
    expect(achar(pdf, 1, 'Nº 000042').x1).toBeCloseTo(195, 0);
    expect(achar(pdf, 1, 'CLIENTE').base).toBeCloseTo(44, 1);
    expect(acharTodos(pdf, 1, 'Oficina Três Irmãos')[0]).toMatchObject({ x0: expect.closeTo(15, 0), base: expect.closeTo(49, 1) });
    expect(achar(pdf, 1, '(11) 3456-7890 · WhatsApp (11) 98765-4321 · oficina@exemplo.com').base).toBeCloseTo(57.7, 1);
    // Party block ends at 44 + 12 + 2 × 4.2; the items table starts 2 mm lower with a head row of
    // 8 pt and one body row of 9 pt, each 1.15 lines tall plus 2 × 2.2 mm of padding.
    const linhaDe = (pontos: number) => 4.4 + 1.15 * pontos * (25.4 / 72);
    const fimDaTabela = 44 + 12 + 8.4 + 2 + linhaDe(8) + linhaDe(9);
    for (const [rotulo, valor, base] of [
      ['Total', 'R$ 1.000,00', fimDaTabela + 7],
      ['Pagamento', 'Parcelado (4x)', fimDaTabela + 14],
      ['Pago', 'R$ 100,00', fimDaTabela + 19.5],
      ['A receber', 'R$ 900,00', fimDaTabela + 25],
    ] as const) {
      const [linhaTotal] = acharTodos(pdf, 1, rotulo).filter((trecho) => Math.abs(trecho.x1 - 155) < 0.5);
      expect(linhaTotal.base).toBeCloseTo(base, 1);
      expect(fileiraNaAltura(pdf, 1, linhaTotal.base)).toBe(`${rotulo} ${valor}`);
    }
    expect(fileiraDe(pdf, 1, 'Situação')).toBe('Parcela Vencimento Valor Pago Falta Situação');
    expect(fileiraDe(pdf, 1, '1/4')).toMatch(/^1\/4 \S+ R\$ 100,00 R\$ 100,00 — Pago$/);
    expect(fileiraDe(pdf, 1, '2/4')).toMatch(/^2\/4 \S+ R\$ 300,00 — R\$ 300,00 Vencida$/);
    expect(fileiraDe(pdf, 1, '4/4')).toMatch(/^4\/4 \S+ R\$ 300,00 — R\$ 300,00 Pendente$/);
    const declaracao = achar(pdf, 1, 'Recebemos de Oficina Três Irmãos a importância de R$ 100,00 referente aos itens acima descritos.');
    const assinatura = acharTodos(pdf, 1, 'Padaria São João').find((trecho) => trecho.base > 200)!;
    expect((assinatura.x0 + assinatura.x1) / 2).toBeCloseTo(105, 0);
    expect(assinatura.base).toBeCloseTo(Math.max(declaracao.base + 18, 250) + 4.5, 1);
    expect(achar(pdf, 1, 'Página 1 de 1').base).toBeCloseTo(287.5, 1);
    expect(fontesUsadas(pdf)).toEqual(['Helvetica', 'Helvetica-Bold']);
    expect(recibo.arquivo).toBe('Recibo_000042_Oficina_Tres_Irmaos.pdf');
    expect(recibo.resumo).toBe('Olá Oficina! Segue o recibo nº 42 no valor de R$\u00a01.000,00. Obrigado pela preferência!\n— Padaria São João');
    expect(recibo.cliente?.whatsapp).toBe('(11) 98765-4321');

    await registrarRecebimento({ clienteId: OFICINA, data: hojeMesmo, meio: 'Pix', alocacoes: [{ parcelaId: await parcelaId(42, 3), valor: 120 }] });
    await executar("UPDATE vendas SET observacao = 'Portão azul.' WHERE id = 42");
    pdf = lerPdf((await gerarRecibo(42)).doc);
    expect(fileiraDe(pdf, 1, '3/4')).toMatch(/^3\/4 \S+ R\$ 300,00 R\$ 120,00 R\$ 180,00 Parcial$/);
    expect(fileiraDe(pdf, 1, 'A receber')).toBe('A receber R$ 780,00');
    expect(achar(pdf, 1, 'OBSERVAÇÕES').base).toBeLessThan(achar(pdf, 1, 'Portão azul.').base);
    expect(textoDaPagina(pdf, 1)).toContain('a importância de R$ 220,00');
  });

  it('quote: validity date, a long item list continuing on page 2, signature and message', async () => {
    const orcamento = await gerarOrcamentoPdf(7);
    const pdf = lerPdf(orcamento.doc);
    expect(pdf.numeroPaginas).toBe(2);
    expect(achar(pdf, 1, 'ORÇAMENTO').x1).toBeCloseTo(195, 0);
    expect(fileiraDe(pdf, 2, 'Descrição')).toBe('Qtd Descrição Valor unit. Subtotal');
    const cabecalho = achar(pdf, 2, 'Descrição');
    expect(cabecalho.topo).toBeLessThan(14.11 + 2.2 + 1);
    expect(cabecalho.base).toBeLessThan(achar(pdf, 2, 'Peça 40').base);
    expect(fileiraDe(pdf, 2, 'Válido até')).toBe('Válido até 04/02/2025');
    expect(achar(pdf, 2, 'Preços válidos para pagamento à vista.').base).toBeGreaterThan(achar(pdf, 2, 'Válido até').base);
    expect(achar(pdf, 2, 'Padaria São João').base).toBeGreaterThanOrEqual(254.5 - 0.1);
    for (const pagina of [1, 2]) expect(achar(pdf, pagina, `Página ${pagina} de 2`).x1).toBeCloseTo(195, 0);
    expect(fontesUsadas(pdf)).toEqual(['Helvetica', 'Helvetica-Bold']);
    expect(orcamento).toMatchObject({ arquivo: 'Orcamento_000007_Oficina_Tres_Irmaos.pdf', pasta: 'Orcamentos' });
    expect(orcamento.resumo).toBe(
      'Olá Oficina! Segue o orçamento nº 7 no valor de R$\u00a0400,00, válido até 04/02/2025. Fico à disposição!\n— Padaria São João',
    );

    const deHoje = lerPdf((await gerarOrcamentoPdf(8)).doc);
    expect(fileiraDe(deHoje, 1, 'Válido até')).toBe('Válido até 10/03/2025');
  });

  it('expense sheet: supplier, total, no signature, no observations, no message', async () => {
    const despesa = await gerarDespesaPdf(12);
    const pdf = lerPdf(despesa.doc);
    expect(achar(pdf, 1, 'FORNECEDOR').base).toBeCloseTo(44, 1);
    expect(achar(pdf, 1, 'Papelaria Central').base).toBeCloseTo(49, 1);
    expect(fileiraDe(pdf, 1, 'Total')).toBe('Total R$ 20,00');
    expect(acharTodos(pdf, 1, 'Padaria São João')).toHaveLength(1);
    expect(textoDaPagina(pdf, 1)).not.toContain('OBSERVAÇÕES');
    expect(despesa).toMatchObject({ arquivo: 'Despesa_000012_Papelaria_Central.pdf', pasta: 'Despesas', resumo: '' });
    expect(despesa.cliente).toBeUndefined();
  });

  it('payment voucher: amount box, allocations, balance, and the same voucher after later payments', async () => {
    await registrarRecebimento({ clienteId: MARIA, data: '2024-02-15', meio: 'Pix', alocacoes: [{ parcelaId: await parcelaId(17, 2), valor: 100 }] });
    const id = await registrarRecebimento({
      clienteId: MARIA,
      data: '2024-03-20',
      meio: 'Dinheiro',
      observacao: 'Pago no balcão.',
      alocacoes: [
        { parcelaId: await parcelaId(17, 3), valor: 100 },
        { parcelaId: await parcelaId(17, 2), valor: 50 },
      ],
    });
    const comprovante = await gerarComprovante(id);
    let pdf = lerPdf(comprovante.doc);
    const bloco = achar(pdf, 1, 'CLIENTE').base + 12;
    expect(achar(pdf, 1, 'VALOR RECEBIDO')).toMatchObject({ x0: expect.closeTo(20, 0), base: expect.closeTo(bloco + 8, 1) });
    expect(acharTodos(pdf, 1, 'R$ 150,00').filter((trecho) => Math.abs(trecho.x0 - 20) < 0.5)).toEqual([
      expect.objectContaining({ base: expect.closeTo(bloco + 15.5, 1) }),
    ]);
    expect(achar(pdf, 1, 'Data: 20/03/2024')).toMatchObject({ x1: expect.closeTo(190, 0), base: expect.closeTo(bloco + 9, 1) });
    expect(achar(pdf, 1, 'Meio: Dinheiro').base).toBeCloseTo(bloco + 12.65, 1);
    expect(fileiraDe(pdf, 1, 'Venda nº 17 · parcela 2/3')).toBe('Venda nº 17 · parcela 2/3 10/02/2024 R$ 150,00 R$ 50,00 Quitada');
    expect(fileiraDe(pdf, 1, 'Venda nº 17 · parcela 3/3')).toBe('Venda nº 17 · parcela 3/3 10/03/2024 R$ 150,00 R$ 100,00 R$ 50,00');
    expect(fileiraDe(pdf, 1, 'Saldo devedor restante')).toBe('Saldo devedor restante R$ 200,00');
    expect(textoDaPagina(pdf, 1)).toContain('Recebemos de Maria da Silva a importância de R$ 150,00, abatida conforme descrito acima.');
    expect(achar(pdf, 1, 'Pago no balcão.').base).toBeGreaterThan(achar(pdf, 1, 'Saldo devedor restante').base);
    expect(fontesUsadas(pdf)).toEqual(['Helvetica', 'Helvetica-Bold']);
    expect(comprovante.arquivo).toBe(`Comprovante_${String(id).padStart(6, '0')}_Maria_da_Silva.pdf`);
    expect(comprovante.resumo).toBe(
      'Olá Maria! Confirmamos o recebimento de R$\u00a0150,00 em 20/03/2024. Saldo restante: R$\u00a0200,00.\n— Padaria São João',
    );

    const quitacao = await registrarRecebimento({
      clienteId: MARIA,
      data: '2024-04-01',
      meio: '',
      alocacoes: [
        { parcelaId: await parcelaId(17, 3), valor: 50 },
        { parcelaId: await parcelaId(17, 1), valor: 150 },
      ],
    });
    const final = await gerarComprovante(quitacao);
    pdf = lerPdf(final.doc);
    expect(textoDaPagina(pdf, 1)).not.toContain('Meio:');
    const linhas = [achar(pdf, 1, 'parcela 1/3'), achar(pdf, 1, 'parcela 3/3')];
    expect(linhas[0].base).toBeLessThan(linhas[1].base);
    expect(fileiraDe(pdf, 1, 'Saldo devedor restante')).toBe('Saldo devedor restante R$ 0,00');
    expect(final.resumo).toBe('Olá Maria! Confirmamos o recebimento de R$\u00a0200,00 em 01/04/2024. Tudo quitado, obrigado!\n— Padaria São João');

    pdf = lerPdf((await gerarComprovante(id)).doc);
    expect(fileiraDe(pdf, 1, 'Venda nº 17 · parcela 3/3')).toMatch(/R\$ 100,00 Quitada$/);
    expect(fileiraDe(pdf, 1, 'Saldo devedor restante')).toBe('Saldo devedor restante R$ 0,00');
  });
});
