// A small shop's February and March 2025, written through the business operations so
// statuses, payment dates and receipts are what the program itself would store. Judged
// on 2025-03-14 it holds one case of every situation of the receivables report:
//
// due         client             sale  no.  value  paid  situation
// 2025-02-10  Ana "Aninha" Souza  12   1/3  100    100   paid 06/03 (one receipt with 15 1/2)
// 2025-02-14  Casa Verde          17   1/4  120     50   overdue, partly paid
// 2025-02-20  Ana "Aninha" Souza  15   1/2  100    100   paid 06/03
// 2025-03-01  Bruno                7   1/3  100    100   paid 10/03 (a February sale)
// 2025-03-01  Mercado da Casa     21   1/1   90      0   overdue
// 2025-03-10  Ana "Aninha" Souza  12   2/3  100    100   paid 05/03 (one receipt with 12 3/3)
// 2025-03-14  Casa Verde          17   2/4  120      0   due today
// 2025-03-20  Ana "Aninha" Souza  15   2/2  100      0   not yet due
// 2025-04-01  Bruno                7   2/3  100      0   not yet due
// 2025-04-10  Ana "Aninha" Souza  12   3/3  100    100   paid 05/03
// 2025-04-14  Casa Verde          17   3/4  120     50   partly paid, not yet due
// 2025-05-01  Bruno                7   3/3  100      0   not yet due
// 2025-05-14  Casa Verde          17   4/4  120    120   paid 12/03
// 2025-06-01  Loja 12 Irmãos      30   1/1   60      0   not yet due
//
// Expenses: nº 1 on 2025-02-15 (35.00, no note) and nº 2 on 2025-03-08 (80.50).

import { executar, lerParcelas } from '../data/banco';
import { gerarParcelas } from '../sales/parcelas';
import { gravarParcelas, registrarRecebimento } from '../sales/recebimentos';

export const DIA_DA_CARTEIRA = '2025-03-14';

/** Some hundred statements, one request each: on a busy machine that takes a while. */
export const SEMEADURA_MS = 120_000;

const CLIENTES: [number, string][] = [
  [1, 'Ana "Aninha" Souza'],
  [2, 'Casa Verde'],
  [3, 'Mercado da Casa'],
  [4, 'Loja 12 Irmãos'],
  [5, 'Bruno'],
];

// sale, client, sale date, total, installments, first due date, means
const VENDAS: [number, number, string, number, number, string, string][] = [
  [7, 5, '2025-02-05', 300, 3, '2025-03-01', 'Dinheiro'],
  [12, 1, '2025-01-20', 300, 3, '2025-02-10', 'Pix'],
  [15, 1, '2025-01-25', 200, 2, '2025-02-20', 'Pix'],
  [17, 2, '2025-02-01', 480, 4, '2025-02-14', 'Dinheiro'],
  [21, 3, '2025-02-10', 90, 1, '2025-03-01', 'Boleto'],
  [30, 4, '2025-03-02', 60, 1, '2025-06-01', 'Pix'],
];

// client, date, means, [sale, installment number, amount]…
const RECEBIMENTOS: [number, string, string, [number, number, number][]][] = [
  [
    1,
    '2025-03-05',
    'Pix',
    [
      [12, 2, 100],
      [12, 3, 100],
    ],
  ],
  [
    1,
    '2025-03-06',
    'Pix',
    [
      [12, 1, 100],
      [15, 1, 100],
    ],
  ],
  [2, '2025-03-07', 'Dinheiro', [[17, 1, 50]]],
  [2, '2025-03-09', '', [[17, 3, 50]]],
  [5, '2025-03-10', 'Dinheiro', [[7, 1, 100]]],
  [2, '2025-03-12', 'Pix', [[17, 4, 120]]],
];

export async function semearCarteira(): Promise<void> {
  for (const [id, nome] of CLIENTES) await executar('INSERT INTO clientes (id, nome) VALUES ($1, $2)', [id, nome]);
  for (const [id, clienteId, data, total, parcelas, primeiroVencimento, meio] of VENDAS) {
    await executar(
      "INSERT INTO vendas (id, cliente_id, data_venda, total, forma_pagamento, meio_pagamento) VALUES ($1, $2, $3, $4, 'parcelado', $5)",
      [id, clienteId, data, total, meio],
    );
    const plano = gerarParcelas({ forma: 'parcelado', total, dataVenda: data, entrada: 0, parcelas, primeiroVencimento });
    await gravarParcelas(id, plano, { clienteId, meio });
  }
  for (const [clienteId, data, meio, partes] of RECEBIMENTOS) {
    const alocacoes = [];
    for (const [vendaId, numero, valor] of partes) {
      const parcela = (await lerParcelas(vendaId)).find((p) => p.numero === numero);
      if (!parcela) throw new Error(`parcela ${numero} da venda ${vendaId} não existe`);
      alocacoes.push({ parcelaId: parcela.id, valor });
    }
    await registrarRecebimento({ clienteId, data, meio, alocacoes });
  }
  await executar("INSERT INTO despesas (id, fornecedor, data, total) VALUES (1, 'Papelaria Central', '2025-02-15', 35)");
  await executar(
    "INSERT INTO despesas (id, fornecedor, data, total, observacao) VALUES (2, 'Gráfica \"Rápida\"', '2025-03-08', 80.5, 'Cartões; cores')",
  );
}
